"""The benchmark rows of precedence declarations (bench/run's "prec" task): the same language
written with a kelp_precedence block over one expression non-terminal, and layered by hand with
a non-terminal per level.

  prec:calc    the calculator (examples/calc.bnf, layered) against its one-non-terminal form
               with + - * / ^ and unary minus on levels: states, table size, parse speed
  prec:cops    C's expression operators on thirteen levels (assignment, ?:, || && | ^ &,
               equality, relations, shifts, + -, * / %, unary) both ways, and their bison twin
               with the same declarations (%right, %left, %prec): conflicts left, states,
               build time and parse speed (bison's program reads the same words with a small
               scanner of its own)

The inputs are made here from fixed seeds: about 10 million tokens each.
"""
import os
import random
import re

CALC_PRECEDENCE = r"""calc ::= e
e ::= e + e | e - e | e * e | e \/ e | e ^ e | - e | ( e ) | number
number ::= /[0-9]+(\.[0-9]+)?/

kelp_precedence
{
left + -
left * /
right NEG
right ^
prec NEG e ::= - e
}
"""

# (associativity, operators), lowest first; NEG names the level of the unary operators
LEVELS = [("right", ["=", "+="]), ("right", ["?", ":"]), ("left", ["||"]), ("left", ["&&"]), ("left", ["\\|"]),
          ("left", ["^"]), ("left", ["&"]), ("left", ["==", "!="]), ("left", ["<", ">", "<=", ">="]),
          ("left", ["<<", ">>"]), ("left", ["+", "-"]), ("left", ["*", "/", "%"]), ("right", ["NEG"])]
BINARY = [op for _, ops in LEVELS for op in ops if op not in ("?", ":", "NEG")]
LAYERS = [("lor", "land", ["||"]), ("land", "bor", ["&&"]), ("bor", "bxor", ["\\|"]), ("bxor", "band", ["^"]),
          ("band", "eq", ["&"]), ("eq", "rel", ["==", "!="]), ("rel", "shift", ["<", ">", "<=", ">="]),
          ("shift", "add", ["<<", ">>"]), ("add", "mul", ["+", "-"]), ("mul", "unary", ["*", "/", "%"])]


def cops_precedence():
    lines = ["prog ::= prog e ; | e ;"] + ["e ::= e %s e" % op for op in BINARY]
    lines += ["e ::= e ? e : e", "e ::= - e | ! e | ~ e", "e ::= ( e ) | id | num", "id ::= /[a-z]+/",
              "num ::= /[0-9]+/"]
    block = ["%s %s" % (a, " ".join(ops)) for a, ops in LEVELS]
    block += ["prec NEG e ::= %s e" % op for op in ("-", "!", "~")]
    return "\n".join(lines) + "\n\nkelp_precedence\n{\n" + "\n".join(block) + "\n}\n"


def cops_layered():
    lines = ["prog ::= prog expr ; | expr ;", "expr ::= assign", "assign ::= cond | unary = assign | unary += assign",
             "cond ::= lor | lor ? expr : cond"]
    for a, b, ops in LAYERS:
        lines.append("%s ::= %s" % (a, b) + "".join(" | %s %s %s" % (a, op, b) for op in ops))
    lines += ["unary ::= primary | - unary | ! unary | ~ unary", "primary ::= ( expr ) | id | num",
              "id ::= /[a-z]+/", "num ::= /[0-9]+/"]
    return "\n".join(lines) + "\n"


def cops_bison():
    names = {}
    for op in BINARY + ["?", ":", "-", "!", "~", "(", ")", ";"]:
        names.setdefault(op.replace("\\", ""), "T%d" % (len(names) + 1))

    def n(op):
        return names[op.replace("\\", "")]

    y = ["%{", "#include <ctype.h>", "#include <stdio.h>", "#include <string.h>", "static int yylex(void);",
         "static void yyerror(const char* m) { fprintf(stderr, \"%s\\n\", m); }", "%}",
         "%token ID NUM " + " ".join(names.values())]
    y += ["%%%s %s" % (a, " ".join("NEG" if op == "NEG" else n(op) for op in ops)) for a, ops in LEVELS]
    y += ["%%", "prog : prog e %s | e %s ;" % (n(";"), n(";"))] + ["e : e %s e ;" % n(op) for op in BINARY]
    y += ["e : e %s e %s e ;" % (n("?"), n(":")),
          "e : %s e %%prec NEG | %s e %%prec NEG | %s e %%prec NEG ;" % (n("-"), n("!"), n("~")),
          "e : %s e %s | ID | NUM ;" % (n("("), n(")")), "%%"]
    words = ", ".join('{"%s", %s}' % (text, token) for text, token in names.items())
    y.append(r"""
struct word { const char* text; int token; };
static const struct word words[] = { %s };
static FILE* in;
static int yylex(void) {
    static char buf[64];
    int c, n = 0;
    while ((c = getc(in)) == ' ' || c == '\n' || c == '\t') ;
    if (c == EOF) return 0;
    buf[n++] = (char)c;
    while ((c = getc(in)) != EOF && c != ' ' && c != '\n' && c != '\t' && n < 63) buf[n++] = (char)c;
    buf[n] = 0;
    if (isalpha((unsigned char)buf[0])) return ID;
    if (isdigit((unsigned char)buf[0])) return NUM;
    for (unsigned i = 0; i < sizeof words / sizeof words[0]; ++i)
        if (!strcmp(words[i].text, buf)) return words[i].token;
    return 1;
}
int main(int argc, char** argv) {
    in = argc > 1 ? fopen(argv[1], "rb") : stdin;
    if (!in) return 2;
    return yyparse();
}
""" % words)
    return "\n".join(y) + "\n"


def write_calc_input(path, tokens):
    rng = random.Random(2)
    count = [0]

    def expr(depth):
        r = rng.random()
        count[0] += 1
        if depth > 8 or r < 0.35:
            return str(rng.randint(1, 99))
        if r < 0.45:
            count[0] += 1
            return "(" + expr(depth + 1) + ")"
        if r < 0.5:
            return "-" + expr(depth + 1)
        return expr(depth + 1) + rng.choice("+-*/") + expr(depth + 1)

    with open(path, "w") as f:
        first = True
        while count[0] < tokens:
            f.write(("" if first else "+") + expr(0))
            first = False
        f.write("\n")


def write_cops_input(path, tokens):
    rng = random.Random(1)
    ops = [op.replace("\\", "") for op in BINARY if op not in ("=", "+=")]
    count = [0]

    def expr(depth):
        r = rng.random()
        count[0] += 1
        if depth > 6 or r < 0.3:
            return rng.choice(["a", "b", "x", "42", "7"])
        if r < 0.4:
            count[0] += 1
            return "( " + expr(depth + 1) + " )"
        if r < 0.45:
            return rng.choice(["-", "!", "~"]) + " " + expr(depth + 1)
        if r < 0.5:
            count[0] += 1
            return expr(depth + 1) + " ? " + expr(depth + 1) + " : " + expr(depth + 1)
        return expr(depth + 1) + " " + rng.choice(ops) + " " + expr(depth + 1)

    with open(path, "w") as f:
        while count[0] < tokens:
            f.write(("x = " if rng.random() < 0.3 else "") + expr(0) + " ;\n")
            count[0] += 2


def listing_figures(out):
    """"N states" (with -l: the merged count) and the conflicts left, from a compile listing."""
    m = re.search(rb"Parser States:\s+(\d+)(?: - (\d+) merged = (\d+))?", out)
    conflicts = sum(int(x) for x in re.findall(rb"^(?:Shift|Reduce)-Reduce conflicts: +(\d+)$", out, re.M))
    states = int(m.group(3) or m.group(1)) if m else None
    return "%s states, %d conflicts" % (states, conflicts)


def table_entries(source):
    with open(source, encoding="latin-1") as f:
        m = re.search(r"int max_transition_tokens = (\d+);", f.read())
    return int(m.group(1)) if m else None


def tasks(args, kelp, work, bench, root):
    """Adds the prec rows to bench's table (bench is the bench/run module)."""
    wanted = [s for s in ("calc", "cops") if bench.selected(args.filters, "prec:" + s)]
    if not wanted:
        return
    d = os.path.join(work, "precedence")
    os.makedirs(d, exist_ok=True)
    tpl = os.path.join(root, "tests", "fixtures", "tables.tpl")
    tokens = 1000000 if args.quick else 10000000
    kt, pt = args.kelp_timeout, args.peer_timeout
    accepted = lambda rc, out: rc == 0 and b"string accepted" in out  # noqa: E731
    if "calc" in wanted:
        with open(os.path.join(d, "calc_prec.bnf"), "w") as f:
            f.write(CALC_PRECEDENCE)
        with open(os.path.join(root, "examples", "calc.bnf")) as f, open(os.path.join(d, "calc_layered.bnf"), "w") as g:
            g.write(f.read())
        data = os.path.join(d, "calc_input.txt")
        write_calc_input(data, tokens)
        figures = {}
        for form in ("prec", "layered"):
            for merge in ([], ["-l"]):
                name = "calc_%s%s" % (form, "_l" if merge else "")
                made = bench.run_quiet([kelp] + merge + ["calc_%s.bnf" % form, "-m", tpl, "-o", name + ".cpp"], d)
                figures[name] = "%s, %s table entries" % (listing_figures(made.stdout),
                                                          table_entries(os.path.join(d, name + ".cpp")))
        cmds = {name: bench.Cmd([kelp, "-I", name + ".cpp", "-f", data], d, kt, limit_gib=args.mem_limit, ok=accepted)
                for name in figures}
        bench.run_group(cmds, args.reps, "prec calc")
        for merge in ("", "_l"):
            p, layered = "calc_prec" + merge, "calc_layered" + merge
            bench.row("prec", "calc parse" + (" -l" if merge else ""), "kelp -I precedence", cmds[p],
                      "kelp -I layered", cmds[layered], "%s; layered %s; %s" % (
                          figures[p], figures[layered], bench.speed_note(cmds[p], cmds[layered], tokens)))
    if "cops" in wanted:
        for name, text in (("cops_prec.bnf", cops_precedence()), ("cops_layered.bnf", cops_layered()),
                           ("cops.y", cops_bison())):
            with open(os.path.join(d, name), "w") as f:
                f.write(text)
        data = os.path.join(d, "cops_input.txt")
        write_cops_input(data, tokens)
        bench.compile_c(["bison", "-Wnone", "-o", "cops.c", "cops.y"], d)
        bench.compile_c(["gcc", "-O2", "-w", "-o", "cops_bison", "cops.c"], d)
        build = {
            "prec": bench.Cmd([kelp, "cops_prec.bnf", "-o", "cops_prec.cpp"], d, kt, limit_gib=args.mem_limit),
            "layered": bench.Cmd([kelp, "cops_layered.bnf", "-o", "cops_layered.cpp"], d, kt, limit_gib=args.mem_limit),
            "prec -l": bench.Cmd([kelp, "-l", "cops_prec.bnf", "-o", "cops_prec_l.cpp"], d, kt, limit_gib=args.mem_limit),
            "bison": bench.Cmd(["bison", "-v", "-o", "cops_b.c", "cops.y"], d, pt, ok=lambda rc, out: rc == 0),
            "bison-lr": bench.Cmd(["bison", "-v", "-Dlr.type=canonical-lr", "-o", "cops_lr.c", "--report-file=cops_lr.output",
                                   "cops.y"], d, pt, ok=lambda rc, out: rc == 0),
        }
        bench.run_group(build, args.reps, "prec cops build")

        def bison_figures(report, out):
            with open(os.path.join(d, report)) as f:
                states = len(re.findall(r"^State \d+$", f.read(), re.M))
            m = re.search(rb"(\d+) shift/reduce", out)
            return "%d states, %s conflicts" % (states, m.group(1).decode() if m else "0")

        bench.row("prec", "cops build", "kelp precedence", build["prec"], "bison canonical-lr", build["bison-lr"],
                  "%s; bison %s" % (listing_figures(build["prec"].out), bison_figures("cops_lr.output", build["bison-lr"].out)))
        bench.row("prec", "cops build", "kelp -l precedence", build["prec -l"], "bison LALR", build["bison"],
                  "%s; bison %s" % (listing_figures(build["prec -l"].out), bison_figures("cops_b.output", build["bison"].out)))
        bench.row("prec", "cops build", "kelp precedence", build["prec"], "kelp layered", build["layered"],
                  "layered %s" % listing_figures(build["layered"].out))
        programs = bench.run_quiet(["g++", "-O2", "-o", "cops_prec", "cops_prec.cpp"], d).returncode == 0
        parse = {"prec": bench.Cmd([kelp, "-I", "cops_prec.cpp", "-f", data], d, kt, limit_gib=args.mem_limit, ok=accepted),
                 "layered": bench.Cmd([kelp, "-I", "cops_layered.cpp", "-f", data], d, kt, limit_gib=args.mem_limit,
                                      ok=accepted),
                 "bison": bench.Cmd([os.path.join(d, "cops_bison"), data], d, pt, ok=lambda rc, out: rc == 0)}
        if programs:
            parse["vogue"] = bench.Cmd([os.path.join(d, "cops_prec"), "-f", data], d, kt, ok=accepted)
        bench.run_group(parse, args.reps, "prec cops parse")
        bench.row("prec", "cops parse", "kelp -I precedence", parse["prec"], "kelp -I layered", parse["layered"],
                  bench.speed_note(parse["prec"], parse["layered"], tokens))
        bench.row("prec", "cops parse", "kelp -I precedence", parse["prec"], "bison (words)", parse["bison"],
                  bench.speed_note(parse["prec"], parse["bison"], tokens))
        if programs:
            bench.row("prec", "cops parse", "vogue g++ -O2", parse["vogue"], "bison (words)", parse["bison"],
                      bench.speed_note(parse["vogue"], parse["bison"], tokens))
