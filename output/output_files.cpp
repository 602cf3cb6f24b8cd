// kelp's output files: a generated file is written under a temporary name and moved onto its
// own name when the run succeeds; and the names the compile run derives from the grammar file.
#include "output/output_files.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "support/text.h"

namespace {
// The temporary name of the staged output being written, for a signal handler to remove: a
// fixed buffer, published by a flag that is set only while the name is complete.
char staged_path[4096];
volatile std::sig_atomic_t staged_path_set = 0;
}  // namespace

void remove_staged_output_now() {
  if (staged_path_set) ::unlink(staged_path);
}

staged_output_file::staged_output_file(const std::string& name) : name_(name), temporary_(name + ".kelp-partial") {
  staged_path_set = 0;
  if (temporary_.size() < sizeof staged_path) {
    std::memcpy(staged_path, temporary_.c_str(), temporary_.size() + 1);
    staged_path_set = 1;
  }
  errno = 0;
  out_.open(temporary_, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out_.good()) note_open_failure(name_);
}

staged_output_file::~staged_output_file() {
  staged_path_set = 0;
  if (committed_) return;
  if (out_.is_open()) out_.close();
  std::remove(temporary_.c_str());
}

bool staged_output_file::commit() {
  out_.close();
  if (out_.fail()) {
    set_fileerror("can't write " + name_);
    return false;
  }
  errno = 0;
  staged_path_set = 0;  // from here the name is the output's own
  if (std::rename(temporary_.c_str(), name_.c_str()) != 0) {
    note_open_failure(name_);
    return false;
  }
  committed_ = true;
  return true;
}

std::string dirname(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return ".";
  return path.substr(0, cut);
}

std::string basename_without_extension(const std::string& path) {
  std::string out;
  std::size_t dot = std::string::npos;
  for (const char c : path) {
    if (c == '/' || c == '\\' || c == ':') {
      out.clear();
      dot = std::string::npos;
      continue;
    }
    if (c == '.') dot = out.size();
    out += c;
  }
  if (dot != std::string::npos) out.resize(dot);
  return out;
}
