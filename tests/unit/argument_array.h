// A writable argument array for tests of code that edits argv in place, as main's would be.
#pragma once

#include <string>
#include <vector>

struct arguments {
  explicit arguments(std::vector<std::string> words) : storage(std::move(words)) {
    for (std::string& w : storage) pointers.push_back(w.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(storage.size());
  }
  std::vector<std::string> remaining() const {
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) out.emplace_back(pointers[i]);
    return out;
  }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
  int argc;
};
