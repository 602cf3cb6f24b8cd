// The template engine (-m): a fixed small grammar (with a code segment and a named code block)
// merged into the input as its template.
#include "fuzz/fuzz_common.h"

static const char grammar[] =
    "expr ::= expr + term\n"
    "{\n"
    "    $$ = $1 + $3;\n"
    "}\n"
    "expr ::= term\n"
    "term ::= /[0-9]+/ | ( expr ) | name | 'a b'\n"
    "name ::= /[a-z]+/\n"
    "\n"
    "extra\n"
    "{\n"
    "int extra_code;\n"
    "}\n";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool written = false;
  if (!written) {
    fuzz_write_file("g.bnf", grammar);
    written = true;
    if (fuzz_run_kelp({"-O", "g.bnf"}) != 0) __builtin_trap();
  }
  fuzz_write_file("t.tpl", data, size);
  fuzz_run_kelp({"-O", "g.bnf", "-m", "t.tpl", "-o", "out.cpp"});
  return 0;
}
