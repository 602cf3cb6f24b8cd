// The expression parser with NFA and DFA construction and compression (-R). Every line but
// the last is an expression; with two lines or more the last line is matched (-m).
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines =
      fuzz_lines(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> words{"-R"};
  for (std::size_t i = 0; i + 1 < lines.size() || (lines.size() == 1 && i == 0); ++i) {
    if (fuzz_is_option_like(lines[i])) words.push_back("\\" + lines[i]);
    else words.push_back(lines[i]);
  }
  if (lines.size() >= 2) {
    words.push_back("-m");
    words.push_back(fuzz_is_option_like(lines.back()) ? "x" + lines.back() : lines.back());
  }
  fuzz_run_kelp(words);
  return 0;
}
