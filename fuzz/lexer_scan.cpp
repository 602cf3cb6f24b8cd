// Lexer generation and the runtime scanner (-L). The first byte chooses options (bit 0 -c,
// bit 1 -w, bit 2 -ww, bit 3 -h, bit 4 -k); then one token per line up to an empty line
// (/expression/ or a plain string); everything after that empty line is the scanned file.
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = text.find("\n\n");
  const std::string token_part = text.substr(0, split);
  const std::string input = split == std::string::npos ? std::string() : text.substr(split + 2);

  std::vector<std::string> words{"-L", "-s"};
  if (flags & 1) words.push_back("-c");
  if (flags & 2) words.push_back("-w");
  if (flags & 4) words.push_back("-ww");
  if (flags & 8) words.push_back("-h");
  if (flags & 16) words.push_back("-k");
  int tokens = 0;
  for (const std::string& line : fuzz_lines(token_part)) {
    if (line.empty() || fuzz_is_option_like(line) || tokens == 64) continue;
    words.push_back(line);
    ++tokens;
  }
  if (tokens == 0) return 0;
  fuzz_write_file("in.txt", input);
  words.insert(words.end(), {"-f", "in.txt"});
  fuzz_run_kelp(words);
  return 0;
}
