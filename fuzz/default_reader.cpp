// The default, table-driven grammar reader and the compile behind it. The first byte chooses
// options (bit 0 -c, 2 -l, 3 -k, 4 -y); the rest is the grammar file, compiled to C++ tables.
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> words;
  const int flags = data[0];
  if (flags & 1) words.push_back("-c");
  if (flags & 4) words.push_back("-l");
  if (flags & 8) words.push_back("-k");
  if (flags & 16) words.push_back("-y");
  fuzz_write_file("g.bnf", data + 1, size - 1);
  words.insert(words.end(), {"g.bnf", "-o", "g.cpp"});
  fuzz_run_kelp(words);
  return 0;
}
