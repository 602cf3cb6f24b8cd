"""The peers' side of the benchmark: a .y to lemon converter, the C drivers that turn the
bison+flex and flex sources of ../shared/bench/throughput into programs, and the deterministic
input generators (JSON, arithmetic, scanner text).

Every generator takes a target size in bytes and a seed and writes the same bytes every time.
"""
import random
import re


# ---- .y to lemon

_Y_TOKEN = re.compile(r"/\*.*?\*/|//[^\n]*|'(?:\\.|[^'\\])+'|[A-Za-z_][A-Za-z0-9_.]*|[:|;]|\S", re.S)


def parse_yacc(text):
    """(start symbol, [(lhs, [symbols])]) of a bare yacc grammar: %token/%start declarations,
    then rules with no actions. Character literals stay quoted ('+')."""
    head, _, rest = text.partition("\n%%")
    rules_text = rest.split("\n%%")[0]
    start = None
    m = re.search(r"^%start\s+(\S+)", head, re.M)
    if m:
        start = m.group(1)
    rules = []
    lhs = None
    rhs = []
    expect_colon = False
    for tok in _Y_TOKEN.findall(rules_text):
        if tok.startswith("/*") or tok.startswith("//"):
            continue
        if tok == ":":
            expect_colon = False
            rhs = []
        elif tok == "|":
            rules.append((lhs, rhs))
            rhs = []
        elif tok == ";":
            rules.append((lhs, rhs))
            lhs = None
        elif lhs is None:
            lhs = tok
            expect_colon = True
        elif expect_colon:
            raise ValueError("expected ':' after %s" % lhs)
        else:
            rhs.append(tok)
    if start is None and rules:
        start = rules[0][0]
    return start, rules


def _char_code(literal):
    body = literal[1:-1]
    escapes = {"n": 10, "t": 9, "r": 13, "\\": 92, "'": 39, '"': 34, "0": 0, "f": 12, "v": 11}
    if body.startswith("\\"):
        return escapes.get(body[1:], ord(body[1:2]))
    return ord(body)


def yacc_to_lemon(text):
    """The grammar of a bare .y file in lemon's notation: terminals start with an upper-case
    letter (T_name, C_code for a character literal), non-terminals with a lower-case one (n_name),
    rules read "lhs ::= a B ." When the start symbol occurs on a right-hand side a fresh goal is
    put in front, which lemon asks for; lemon's error symbol stays "error"."""
    start, rules = parse_yacc(text)
    nonterminals = {lhs for lhs, _ in rules}

    def name(sym):
        if sym == "error":
            return "error"
        if sym.startswith("'"):
            return "C_%d" % _char_code(sym)
        clean = re.sub(r"[^A-Za-z0-9_]", "_", sym)
        return ("n_" if sym in nonterminals else "T_") + clean

    goal = name(start)
    lines = ["// converted for lemon by bench/run", "%name Bench"]
    if any(start in rhs for _, rhs in rules):
        lines.append("%start_symbol n__goal")
        lines.append("n__goal ::= %s ." % goal)
    else:
        lines.append("%start_symbol " + goal)
    for lhs, rhs in rules:
        lines.append("%s ::= %s." % (name(lhs), "".join(name(s) + " " for s in rhs)))
    return "\n".join(lines) + "\n"


# ---- C drivers

# A bison parser fed by a flex scanner: the scanner is compiled with YY_DECL renamed so that the
# driver counts the tokens it hands to the parser; prints the count on standard error.
PARSE_DRIVER = r"""
#include <stdio.h>
extern FILE *yyin;
int yyparse(void);
int scanner_lex(void);
static long long tokens;
int yylex(void) { ++tokens; return scanner_lex(); }
void yyerror(const char *message) { fprintf(stderr, "%s\n", message); }
int main(int argc, char **argv) {
    if (argc < 2 || !(yyin = fopen(argv[1], "rb"))) { fprintf(stderr, "no input\n"); return 2; }
    int r = yyparse();
    fprintf(stderr, "tokens %lld\n", tokens);
    return r;
}
"""

PARSE_DECLS = "int yylex(void);\nvoid yyerror(const char *);\n"


def scan_driver(op_texts, first_op, ident, number, string):
    """A driver for kw200.l that prints the list that kelp -Ls prints for the same tokens: the
    keywords keep their numbers 1..200, the identifier, number and string expressions and each
    operator take the numbers kelp gives them in argument order."""
    ops = ", ".join('"%s"' % t.replace("\\", "\\\\").replace('"', '\\"') for t in op_texts)
    return r"""
#include <stdio.h>
#include <string.h>
enum { TK_IDENT = 1000, TK_NUMBER, TK_STRING, TK_OP };
extern FILE *yyin;
extern char *yytext;
int scanner_lex(void);
static const char *ops[] = { %(ops)s };
int main(int argc, char **argv) {
    static char buffer[1 << 16];
    long long tokens = 0;
    if (argc < 2 || !(yyin = fopen(argv[1], "rb"))) { fprintf(stderr, "no input\n"); return 2; }
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (;;) {
        int t = scanner_lex();
        ++tokens;
        if (t == 0) { fputs("EOS\n", stdout); break; }
        if (t < 0) { fputs("ERROR\n", stdout); break; }
        int n = t;
        if (t == TK_IDENT) n = %(ident)d;
        else if (t == TK_NUMBER) n = %(number)d;
        else if (t == TK_STRING) n = %(string)d;
        else if (t == TK_OP) {
            n = -1;
            for (unsigned i = 0; i < sizeof ops / sizeof *ops; ++i)
                if (strcmp(ops[i], yytext) == 0) { n = %(first_op)d + (int)i; break; }
        }
        printf("%%d:%%s, ", n, yytext);
    }
    fprintf(stderr, "tokens %%lld\n", tokens);
    return 0;
}
""" % {"ops": ops, "ident": ident, "number": number, "string": string, "first_op": first_op}


def kw200_tokens(bnf_text):
    """The terminals of kw200.bnf in order of first mention, as -L arguments: quoted words become
    plain tokens, /expressions/ stay as they are. Also returns the indices of the three
    expressions and of the first operator."""
    tokens = []
    for line in bnf_text.splitlines():
        if line.lstrip().startswith("//") or "::=" not in line:
            continue
        rhs = line.split("::=", 1)[1].strip()
        if rhs.startswith('"') and rhs.endswith('"'):
            tokens.append(rhs[1:-1])
        elif rhs.startswith("/") and rhs.endswith("/"):
            tokens.append(rhs)
    return tokens


# ---- inputs

def _fill(path, size, seed, pieces, head="", tail="", sep=""):
    """Writes head, then pieces drawn with a seeded generator until size bytes, then tail."""
    rng = random.Random(seed)
    chunks = [head]
    total = len(head) + len(tail)
    first = True
    while total < size:
        piece = ("" if first else sep) + rng.choice(pieces)
        first = False
        chunks.append(piece)
        total += len(piece)
    chunks.append(tail)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("".join(chunks))


def _json_value(rng, depth):
    kind = rng.randrange(10 if depth < 3 else 6)
    if kind < 2:
        return '"%s"' % rng.choice(["alpha", "beta gamma", "delta\\\"quoted\\\"", "", "x1", "unicode \\u00e9",
                                   "path\\/to", "line\\nbreak"])
    if kind < 4:
        return rng.choice(["0", "-1", "42", "3.25", "-0.5e-3", "6.02E23", "12345678", "1e9"])
    if kind == 4:
        return rng.choice(["true", "false"])
    if kind == 5:
        return "null"
    if kind < 8:
        n = rng.randrange(5)
        return "[" + ", ".join(_json_value(rng, depth + 1) for _ in range(n)) + "]"
    n = rng.randrange(5)
    return "{" + ", ".join('"k%d": %s' % (rng.randrange(100), _json_value(rng, depth + 1))
                           for _ in range(n)) + "}"


def write_json(path, size, seed=13):
    """One JSON array of records, one per line, about size bytes."""
    rng = random.Random(seed)
    records = ['{"id": %d, "name": "n%d", "tags": %s, "data": %s}' % (
        i, rng.randrange(10 ** 6), _json_value(rng, 2), _json_value(rng, 0)) for i in range(4096)]
    _fill(path, size, seed, records, head="[\n", tail="\n]\n", sep=",\n")


def write_json_numbers(path, size, seed=13):
    """The numbers-heavy JSON shape: records of number arrays and numeric fields, about size bytes."""
    rng = random.Random(seed)
    numbers = ["0", "-1", "42", "3.25", "-0.5e-3", "6.02E23", "12345678", "1e9", "-273.15", "0.001", "65535"]
    records = ['{"id": %d, "v": [%s], "x": %s}' % (
        i, ", ".join(rng.choice(numbers) for _ in range(4 + rng.randrange(12))), rng.choice(numbers))
        for i in range(4096)]
    _fill(path, size, seed, records, head="[\n", tail="\n]\n", sep=",\n")


def write_json_strings(path, size, seed=13):
    """The strings-heavy JSON shape: records of longer strings, escapes among them, about size bytes."""
    rng = random.Random(seed)
    words = ["alpha", "beta", "gamma delta", "line\\nbreak", "tab\\there", "quote \\\"x\\\"", "path\\/to",
             "unicode \\u00e9", "lorem ipsum dolor sit amet", "x"]
    text = lambda n: '"%s"' % " ".join(rng.choice(words) for _ in range(n))
    records = ['{"name": %s, "tags": [%s], "note": %s}' % (
        text(1 + rng.randrange(3)), ", ".join(text(1) for _ in range(rng.randrange(6))), text(3 + rng.randrange(12)))
        for _ in range(4096)]
    _fill(path, size, seed, records, head="[\n", tail="\n]\n", sep=",\n")


# The JSON shapes of the parse and embed rows: the mixed records, and a numbers-heavy and a
# strings-heavy shape, so that no row rests on one input's mix of tokens.
JSON_SHAPES = {"json": write_json, "json-num": write_json_numbers, "json-str": write_json_strings}


def _expr(rng, depth):
    kind = rng.randrange(9 if depth < 4 else 2)
    if kind == 0:
        return str(rng.randrange(100000))
    if kind == 1:
        return rng.choice(["x", "y", "total", "rate_2", "_tmp", "alpha"])
    if kind == 2:
        return "-" + _expr(rng, depth + 1)
    if kind == 3:
        return "(" + _expr(rng, depth + 1) + ")"
    if kind == 4:
        args = ", ".join(_expr(rng, depth + 1) for _ in range(1 + rng.randrange(3)))
        return rng.choice(["f", "max", "sqrt"]) + "(" + args + ")"
    return _expr(rng, depth + 1) + " " + rng.choice("+-*/%^") + " " + _expr(rng, depth + 1)


def write_expr(path, size, seed=13):
    """Arithmetic statements ("expr ;"), one per line, about size bytes."""
    rng = random.Random(seed)
    statements = [_expr(rng, 0) + ";\n" for _ in range(4096)]
    _fill(path, size, seed, statements)


def write_scan_text(path, size, keywords, seed=13):
    """Lines of keywords, identifiers, numbers, quoted strings and operators, about size bytes."""
    rng = random.Random(seed)
    words = list(keywords) + ["customer_id", "t1", "_x", "Orders", "value42", "with_lag"]
    numbers = ["0", "17", "3.14", "2e10", "6.5E-3", "1000000"]
    strings = ["'abc'", "'it''s'", "''", "'hello_world'"]
    ops = ["<=", ">=", "<>", "!=", "::", ":=", "-", "+", "*", "/", "%", "^", "<", ">", "=", "(", ")",
           ",", ";", ".", "[", "]"]
    lines = []
    for _ in range(4096):
        parts = []
        for _ in range(4 + rng.randrange(12)):
            k = rng.randrange(10)
            parts.append(rng.choice(words if k < 5 else numbers if k < 7 else strings if k < 8 else ops))
        lines.append(" ".join(parts) + "\n")
    _fill(path, size, seed, lines)
