// The generated-C++ table reader (-I): the input is the source file; it is loaded and its
// productions printed (-b).
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_write_file("t.cpp", data, size);
  fuzz_run_kelp({"-I", "t.cpp", "-b"});
  return 0;
}
