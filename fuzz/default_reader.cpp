// The default, table-driven grammar reader and the compile behind it. The first byte chooses
// options (bit 0 -c, 2 -l, 3 -k, 4 -y); the rest is the grammar file, compiled to C++ tables.
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> words;
  const int flags = data[0];
  fuzz_add_compile_options(words, flags);
  fuzz_write_file("g.bnf", data + 1, size - 1);
  words.insert(words.end(), {"g.bnf", "-o", "g.cpp"});
  fuzz_run_kelp(words);
  return 0;
}
