// The output writers behind the templates other than vogue (which default_reader covers): CUP,
// Graphviz, jive, juke with its data files, sienna and classic. The first byte chooses options
// (bit 0 -c, 2 -l, 3 -k, 4 -y) and, in its top bits, the template; the rest is the grammar.
#include "fuzz/fuzz_common.h"

namespace {
struct output_form {
  const char* name;
  const char* file;
};
const output_form forms[] = {{"cup", "g.cup"},   {"graphviz", "g.gv"},   {"jive", "g.java"},
                             {"juke", "g.java"}, {"sienna", "g.cpp"},    {"classic", "g.cpp"},
                             {"copper", "g.cup"}, {"gv", "g.gv"}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> words;
  const int flags = data[0];
  fuzz_add_compile_options(words, flags);
  const output_form& form = forms[(flags >> 5) & 7];
  fuzz_write_file("g.bnf", data + 1, size - 1);
  words.insert(words.end(), {"g.bnf", "-M", form.name, "-o", form.file});
  fuzz_run_kelp(words);
  return 0;
}
