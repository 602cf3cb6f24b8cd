// The joos data file reader (-I on a .java file): a small grammar's joos files are written once;
// the first byte chooses one of them (modulo their number) and the rest replaces its contents.
// The tables are then loaded, printed (-b) and, when they load, run on a short input.
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "fuzz/fuzz_common.h"

namespace {

const char grammar[] =
    "list ::= list , item | item\n"
    "item ::= /[a-z]+/ | /[0-9]+/ | ( list ) | NULL\n";

std::vector<std::pair<std::string, std::string>> joos_files;  // name, original contents

void write_joos_files() {
  fuzz_write_file("g.bnf", grammar);
  if (fuzz_run_kelp({"-O", "-k", "g.bnf", "-M", "juke", "-o", "g.java"}) != 0) __builtin_trap();
  DIR* dir = opendir(".");
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 9 && name.compare(name.size() - 9, 9, ".joos.dat") == 0) {
      std::ifstream in(name, std::ios::binary);
      joos_files.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  closedir(dir);
  std::sort(joos_files.begin(), joos_files.end());
  if (joos_files.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::size_t replaced = 0;
  if (joos_files.empty()) write_joos_files();
  if (size == 0) return 0;
  fuzz_write_file(joos_files[replaced].first, joos_files[replaced].second);
  replaced = data[0] % joos_files.size();
  fuzz_write_file(joos_files[replaced].first, data + 1, size - 1);
  if (fuzz_run_kelp({"-I", "g.java", "-b"}) == 0) fuzz_run_kelp({"-I", "g.java", "a,(b,1)"});
  return 0;
}
