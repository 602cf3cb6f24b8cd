#!/usr/bin/env python3
"""How kelp writes its output files, on what the output name stands for and on failures.

  * kinds of output: a character device node and a FIFO made here (never the system's) are
    written straight through and stay what they are; an open file of the process (/dev/fd/N,
    here a pipe of this test) too; a symbolic link is followed, its target replaced and the
    link kept (a dangling one creates its target); an existing file keeps its mode and its
    owner; a file the user may not write is refused (as root the run is made as user nobody);
    a directory is refused;
  * a full disk (a file size limit, RLIMIT_FSIZE, with SIGXFSZ ignored, so that writes fail
    with EFBIG for any user): a compile, a raw template (-M without a grammar) and a juke
    compile with its thirteen data files leave every old file byte for byte, no staged file,
    and end with status 3 and a message;
  * two runs into one output at once, several times: the output is always one run's whole
    output;
  * standard output that can't be written (/dev/full, a file under the size limit): kelp in
    compile, raw-template, -I and -I -b modes, and the vogue, sienna, classic, jive and juke
    programs with -v or -r, end with status 3 and "can't write standard output" on standard
    error.

usage: output_files.py --kelp KELP
"""
import argparse
import os
import pwd
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading

FAILURES = []
STAGED_MARK = ".kelp-partial"

CALC = "expr ::= expr + term | term\nterm ::= term * factor | factor\nfactor ::= /[0-9]+/ | ( expr )\n"


def fail(text):
    FAILURES.append(text)
    print("FAIL " + text)


def run(cmd, cwd, stdout=subprocess.PIPE, preexec=None, timeout=120):
    return subprocess.run(cmd, cwd=cwd, stdout=stdout, stderr=subprocess.PIPE, preexec_fn=preexec, timeout=timeout)


def staged_left(directory):
    return [n for n in os.listdir(directory) if STAGED_MARK in n]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def keyword_grammar(count):
    """Many keywords without shared prefixes: a lexer table larger than the generated Java."""
    words = []
    for i in range(count):
        w, n = "", i
        for _ in range(6):
            w += chr(ord("a") + n % 26)
            n = n // 26 + 7 * len(w)
        words.append("k" + w)
    return "s ::= words\nwords ::= words word | word\nword ::= " + " | ".join("'%s'" % w for w in words) + "\n"


def file_size_limit(limit):
    def preexec():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return preexec


# ---- kinds of output

def check_kinds(kelp, work):
    d = os.path.join(work, "kinds")
    os.makedirs(d)
    write(os.path.join(d, "g.bnf"), CALC)
    reference = os.path.join(d, "reference.cup")
    r = run([kelp, "g.bnf", "-o", reference], d)
    if r.returncode != 0:
        return fail("kinds: the reference compile failed: %r" % r.stdout[-500:])
    expected = read(reference)

    # A character device: a node of the null device made here.
    node = os.path.join(d, "null_node")
    try:
        os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    except PermissionError:
        fail("kinds: mknod is not permitted here (run the suite as root): the device case can't run")
    else:
        r = run([kelp, "g.bnf", "-M", "cup", "-o", node], d)
        if r.returncode != 0 or not stat.S_ISCHR(os.lstat(node).st_mode) or staged_left(d):
            fail("kinds: device: status %d, still a device %s, staged %s" % (
                r.returncode, stat.S_ISCHR(os.lstat(node).st_mode), staged_left(d)))

    # A FIFO: a reader takes the whole output.
    fifo = os.path.join(d, "fifo")
    os.mkfifo(fifo)
    got = []
    reader = threading.Thread(target=lambda: got.append(read(fifo)))
    reader.start()
    r = run([kelp, "g.bnf", "-M", "cup", "-o", fifo], d)
    reader.join(60)
    if r.returncode != 0 or got != [expected] or not stat.S_ISFIFO(os.lstat(fifo).st_mode) or staged_left(d):
        fail("kinds: FIFO: status %d, read %s bytes, still a FIFO %s, staged %s" % (
            r.returncode, [len(g) for g in got], stat.S_ISFIFO(os.lstat(fifo).st_mode), staged_left(d)))

    # An open file of the process: /dev/fd/N on a pipe of this test.
    rfd, wfd = os.pipe()
    chunks = []
    reader = threading.Thread(target=lambda: chunks.append(os.fdopen(rfd, "rb").read()))
    reader.start()
    r = subprocess.run([kelp, "g.bnf", "-M", "cup", "-o", "/dev/fd/%d" % wfd], cwd=d, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, pass_fds=(wfd,))
    os.close(wfd)
    reader.join(60)
    if r.returncode != 0 or chunks != [expected]:
        fail("kinds: /dev/fd/N: status %d, read %s bytes: %r" % (r.returncode, [len(c) for c in chunks],
                                                                 r.stdout[-300:]))

    # A symbolic link: the target is replaced, the link stays; a dangling link creates it.
    target, link = os.path.join(d, "target.cup"), os.path.join(d, "link.cup")
    write(target, "old")
    os.symlink("target.cup", link)
    r = run([kelp, "g.bnf", "-o", link], d)
    if r.returncode != 0 or not os.path.islink(link) or read(target) != expected or staged_left(d):
        fail("kinds: symlink: status %d, link kept %s, target replaced %s" % (
            r.returncode, os.path.islink(link), read(target) == expected))
    dangling, missing = os.path.join(d, "dangling.cup"), os.path.join(d, "missing.cup")
    os.symlink("missing.cup", dangling)
    r = run([kelp, "g.bnf", "-o", dangling], d)
    if r.returncode != 0 or not os.path.islink(dangling) or not os.path.exists(missing) or read(missing) != expected:
        fail("kinds: dangling symlink: status %d, target written %s" % (r.returncode, os.path.exists(missing)))

    # An existing file keeps its mode and its owner (another owner only where we may set it).
    private = os.path.join(d, "private.cup")
    write(private, "old")
    os.chmod(private, 0o600)
    owner = None
    if os.geteuid() == 0:
        owner = pwd.getpwnam("nobody").pw_uid
        os.chown(private, owner, -1)
    r = run([kelp, "g.bnf", "-o", private], d)
    info = os.stat(private)
    if r.returncode != 0 or stat.S_IMODE(info.st_mode) != 0o600 or (owner is not None and info.st_uid != owner) \
            or read(private) != expected:
        fail("kinds: kept mode: status %d, mode %o, owner %d" % (r.returncode, stat.S_IMODE(info.st_mode),
                                                                  info.st_uid))
    # A new file gets the mode of the umask.
    fresh = os.path.join(d, "fresh.cup")
    r = run([kelp, "g.bnf", "-o", fresh], d, preexec=lambda: os.umask(0o027))
    if r.returncode != 0 or stat.S_IMODE(os.stat(fresh).st_mode) != 0o640:
        fail("kinds: new file: status %d, mode %o" % (r.returncode, stat.S_IMODE(os.stat(fresh).st_mode)))

    # A file the user may not write is refused, in a directory the user may write.
    shared = os.path.join(d, "shared")
    os.makedirs(shared)
    os.chmod(shared, 0o777)
    write(os.path.join(shared, "g.bnf"), CALC)
    readonly = os.path.join(shared, "readonly.cup")
    write(readonly, "old")
    os.chmod(readonly, 0o444)
    as_user = None
    if os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        os.chown(readonly, nobody.pw_uid, nobody.pw_gid)

        def as_user():
            os.setgid(nobody.pw_gid)
            os.setuid(nobody.pw_uid)
    r = run([kelp, "g.bnf", "-o", readonly], shared, preexec=as_user)
    if r.returncode == 0 or read(readonly) != b"old" or b"Permission denied" not in r.stdout or staged_left(shared):
        fail("kinds: read-only file: status %d, kept %s, message %r" % (r.returncode, read(readonly) == b"old",
                                                                       r.stdout[-300:]))

    # A directory is refused.
    directory = os.path.join(d, "directory.cup")
    os.makedirs(directory)
    r = run([kelp, "g.bnf", "-o", directory], d)
    if r.returncode == 0 or b"Is a directory" not in r.stdout or staged_left(d):
        fail("kinds: directory: status %d, %r" % (r.returncode, r.stdout[-300:]))


# ---- a full disk

def check_full_disk(kelp, work):
    d = os.path.join(work, "full")
    os.makedirs(d)
    write(os.path.join(d, "g.bnf"), CALC)
    limit = 64 * 1024
    for name, cmd in [("compile", [kelp, "g.bnf", "-o", "out.cpp"]),
                      ("raw template", [kelp, "-M", "vogue", "-o", "out.cpp"])]:
        write(os.path.join(d, "out.cpp"), "old output\n")
        r = run(cmd, d, preexec=file_size_limit(limit))
        if r.returncode != 3 or read(os.path.join(d, "out.cpp")) != b"old output\n" or staged_left(d) \
                or b"can't write out.cpp" not in r.stdout:
            fail("full disk, %s: status %d, old kept %s, staged %s: %r" % (
                name, r.returncode, read(os.path.join(d, "out.cpp")) == b"old output\n", staged_left(d),
                r.stdout[-300:]))

    # juke: the Java source is smaller than the limit, the lexer table of the second grammar
    # is not; the first grammar's whole set stays.
    j = os.path.join(work, "juke")
    os.makedirs(j)
    write(os.path.join(j, "p.bnf"), CALC)
    r = run([kelp, "p.bnf", "-M", "juke", "-o", "P.java"], j)
    if r.returncode != 0:
        return fail("full disk, juke: the first compile failed: %r" % r.stdout[-500:])
    old = {n: read(os.path.join(j, n)) for n in os.listdir(j) if n != "p.bnf"}
    write(os.path.join(j, "p.bnf"), keyword_grammar(120))
    r = run([kelp, "p.bnf", "-M", "juke", "-o", "P.java"], j)  # sizes of the new set, unlimited
    sizes = {n: os.path.getsize(os.path.join(j, n)) for n in os.listdir(j) if n.endswith(".dat")}
    java_size = os.path.getsize(os.path.join(j, "P.java"))
    for n, data in old.items():
        write(os.path.join(j, n), data)
    limit = java_size + 1024
    if r.returncode != 0 or max(sizes.values()) <= limit:
        return fail("full disk, juke: the grammar does not give a data file above %d bytes: %s" % (limit, sizes))
    r = run([kelp, "p.bnf", "-M", "juke", "-o", "P.java"], j, preexec=file_size_limit(limit))
    now = {n: read(os.path.join(j, n)) for n in os.listdir(j) if n != "p.bnf"}
    changed = sorted(n for n in set(now) | set(old) if now.get(n) != old.get(n))
    if r.returncode != 3 or changed or staged_left(j) or b"can't write" not in r.stdout:
        fail("full disk, juke: status %d, files changed %s, staged %s: %r" % (
            r.returncode, changed, staged_left(j), r.stdout[-300:]))


# ---- two runs into one output

def check_concurrent_runs(kelp, work):
    d = os.path.join(work, "concurrent")
    os.makedirs(d)
    write(os.path.join(d, "g.bnf"), keyword_grammar(400))
    # A template without dates, so that every run writes the same bytes.
    write(os.path.join(d, "t.tpl"), "// >>>> kelp cpp_transition_tokens\n// >>>> kelp cpp_regex_lex\n"
                                    "// >>>> kelp cpp_productions\n")
    r = run([kelp, "g.bnf", "-m", "t.tpl", "-o", "ref.cpp"], d)
    if r.returncode != 0:
        return fail("concurrent: the reference run failed: %r" % r.stdout[-500:])
    expected = read(os.path.join(d, "ref.cpp"))
    for round_ in range(6):
        runs = [subprocess.Popen([kelp, "g.bnf", "-m", "t.tpl", "-o", "out.cpp"], cwd=d, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE) for _ in range(3)]
        statuses = [p.wait(120) for p in runs]
        got = read(os.path.join(d, "out.cpp"))
        if statuses != [0, 0, 0] or got != expected or staged_left(d):
            return fail("concurrent, round %d: statuses %s, output whole %s (%d of %d bytes), staged %s" % (
                round_, statuses, got == expected, len(got), len(expected), staged_left(d)))


# ---- standard output

def check_standard_output(kelp, work):
    d = os.path.join(work, "stdout")
    os.makedirs(d)
    write(os.path.join(d, "g.bnf"), CALC)
    builds = []
    for template, out in [("vogue", "v.cpp"), ("sienna", "s.cpp"), ("classic", "c.cpp"), ("jive", "J.java"),
                          ("juke", "K.java")]:
        r = run([kelp, "g.bnf", "-M", template, "-o", out], d)
        if r.returncode != 0:
            return fail("stdout: %s compile failed: %r" % (template, r.stdout[-300:]))
    for src, exe in [("v.cpp", "v"), ("s.cpp", "s"), ("c.cpp", "c")]:
        c = run(["g++", "-O0", "-o", exe, src], d)
        if c.returncode != 0:
            return fail("stdout: g++ %s: %s" % (src, c.stderr[-1000:]))
    for src in ["J.java", "K.java"]:
        classes = os.path.join(d, src[0])
        os.makedirs(classes)
        c = run(["javac", "-nowarn", "-d", classes, src], d)
        if c.returncode != 0:
            return fail("stdout: javac %s: %s" % (src, c.stdout[-1000:] + c.stderr[-1000:]))
    main_class = lambda classes: [n[:-6] for n in os.listdir(classes) if n == "g.class"][0]
    long_input = " + ".join(["1"] * 3000)
    cases = [
        ("kelp compile", [kelp, "-v", "g.bnf", "-o", "x.cpp"]),
        ("kelp raw template", [kelp, "-M", "vogue"]),
        ("kelp -I -v", [kelp, "-I", "v.cpp", "-v", long_input]),
        ("kelp -I -b", [kelp, "-I", "v.cpp", "-b"]),
        ("vogue -v", ["./v", "-v", long_input]),
        ("sienna -r", ["./s", "-r", long_input]),
        ("classic -r", ["./c", "-r", long_input]),
        ("jive -v", ["java", "-cp", "J", main_class(os.path.join(d, "J")), "-v", long_input]),
        ("juke -v", ["java", "-cp", "K", main_class(os.path.join(d, "K")), "-v", long_input]),
    ]
    with open("/dev/full", "wb") as full:
        for name, cmd in cases:
            r = run(cmd, d, stdout=full)
            if r.returncode != 3 or b"can't write standard output" not in r.stderr:
                fail("stdout /dev/full, %s: status %d, standard error %r" % (name, r.returncode, r.stderr[-300:]))
    # A regular file that hits the size limit.
    with open(os.path.join(d, "limited.txt"), "wb") as out:
        r = run([kelp, "-M", "vogue"], d, stdout=out, preexec=file_size_limit(32 * 1024))
    if r.returncode != 3 or b"can't write standard output (File too large)" not in r.stderr:
        fail("stdout under a size limit: status %d, standard error %r" % (r.returncode, r.stderr[-300:]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kelp", required=True)
    args = ap.parse_args()
    kelp = os.path.abspath(args.kelp)
    work = tempfile.mkdtemp(prefix="kelp_output_files_")
    os.chmod(work, 0o755)  # the read-only case runs kelp as nobody below it
    try:
        for check in (check_kinds, check_full_disk, check_concurrent_runs, check_standard_output):
            check(kelp, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
