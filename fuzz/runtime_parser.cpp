// The runtime parser and its scanner on generated tables (-I -f). A few grammars are compiled
// once; the first byte chooses the grammar (low 2 bits) and the traces (bit 2 -x, 3 -r and -a,
// 4 -p, 5 -pp and -s, 6 -w, 7 -t); the rest is the input file.
#include "fuzz/fuzz_common.h"

namespace {

const char* const grammars[] = {
    // expressions with precedence by layers, regular-expression terminals
    ("expr ::= expr '+' term | expr '-' term | term\n"
    "term ::= term '*' factor | term '/' factor | factor\n"
    "factor ::= /[0-9]+/ | '(' expr ')' | '-' factor | /[a-z_][a-z_0-9]*/\n"),
    // nested lists with an empty alternative and a keyword that is also a name
    ("list ::= '[' items ']'\n"
    "items ::= items ',' item | item | NULL\n"
    "item ::= list | /[a-z]+/ | 'nil' | /\"[^\"]*\"/\n"),
    // lines: line ends significant under -w
    ("file ::= file line | line\n"
    "line ::= words /\\n/ | /\\n/\n"
    "words ::= words /[^ \\n]+/ | /[^ \\n]+/\n"),
    // anchored expressions
    ("doc ::= doc part | part\n"
    "part ::= /^#[a-z]*/ | /[a-z]+$/ | /[a-z]+/ | ';'\n"),
};
const char* const options[] = {"", "-k", "", "-y"};
constexpr int grammar_count = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool built = false;
  if (!built) {
    for (int i = 0; i < grammar_count; ++i) {
      const std::string name = "g" + std::to_string(i);
      fuzz_write_file(name + ".bnf", grammars[i]);
      std::vector<std::string> words{"-O"};
      if (*options[i]) words.push_back(options[i]);
      words.insert(words.end(), {name + ".bnf", "-o", name + ".cpp"});
      if (fuzz_run_kelp(words) != 0) __builtin_trap();
    }
    built = true;
  }
  if (size == 0) return 0;
  const int flags = data[0];
  fuzz_write_file("in.txt", data + 1, size - 1);
  std::vector<std::string> words{"-I", "g" + std::to_string(flags & 3) + ".cpp", "-f", "in.txt"};
  if (flags & 4) words.push_back("-x");
  if (flags & 8) words.push_back("-ra");
  if (flags & 16) words.push_back("-p");
  if (flags & 32) words.push_back("-pps");
  if (flags & 64) words.push_back("-w");
  if (flags & 128) words.push_back("-t");
  fuzz_run_kelp(words);
  return 0;
}
