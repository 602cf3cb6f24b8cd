// What subset construction needs to know of a set's NFA, gathered once per NFA and kept until
// the next expression changes it: the nodes by storage position, the byte classes (bytes that
// every label takes or leaves together), each labelled node's classes, and the epsilon closures
// of single nodes, filled as the constructions ask for them. Several constructions over one
// NFA (the context lexers over the ordinary lexer's expressions) share one index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "regex/regex.h"

struct nfa_index {
  explicit nfa_index(const std::vector<nfa_node*>& set_nodes);

  // The closure modes that subset construction walks with (see closure in nfa_index.cpp):
  // SOL does not hold, SOL holds, anchors taken as they are; EOL is always taken as it is.
  static constexpr int closure_modes = 3;
  // The node positions of root's epsilon closure in the given mode, ascending.
  const std::vector<int>& closure_of(int root, int mode);
  // Sorts and dedupes the positions gathered by several closures into one set.
  static void finish_set(std::vector<int>& s) {
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
  }

  std::vector<nfa_node*> nodes;     // by position in the set's storage (nfa_node::index)
  std::uint8_t class_of[256] = {};  // byte -> class; classes are numbered by their first byte
  int class_count = 0;
  bool has_sol = false;               // some node carries SOL (else both SOL modes agree)
  std::vector<int> class_begin;       // per class + 1: its bytes are class_bytes[begin, next)
  std::vector<std::uint8_t> class_bytes;  // ascending within a class
  std::vector<int> label_begin;       // per node + 1: its classes are label_classes[begin, next)
  std::vector<std::uint8_t> label_classes;

 private:
  std::vector<std::vector<int>> closures_[closure_modes];
  std::vector<char> closed_[closure_modes];
};
