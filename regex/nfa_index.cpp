// The NFA index of subset construction (see nfa_index.h): the byte classes, the labelled
// nodes' classes and the epsilon closures of single nodes.
#include <algorithm>
#include <unordered_set>

#include "regex/nfa_index.h"
#include "regex/regex.h"

namespace {

unsigned closure_pass = 0;  // one per closure walk, for the nodes' marks

using node_set = std::vector<int>;

// Appends the epsilon closure of root to out (positions, in the order of the walk). sol_mode
// and eol_mode per anchor: 0 the anchor does not hold (a node labelled with it is left out and
// its target not followed), 1 it holds (the node is stepped over to its target, where the
// anchor's mode becomes 0), 2 the node is taken like any other. Epsilon successors are
// followed whether or not their node was taken. A node is walked once per pair of modes that
// reaches it: after an anchor was stepped over, a node may be reached again by a route that
// has not stepped over one yet and may still do so (as in ^?^a).
void closure(nfa_node* root, int sol_mode, int eol_mode, node_set& out) {
  const unsigned pass = ++closure_pass;
  struct frame {
    nfa_node* node;
    int sol_mode, eol_mode;
    int next_child;  // -1: the bypassed target is still to follow; then epsilon index
  };
  std::vector<frame> stack;
  auto enter = [&](nfa_node* n, int sm, int em) {
    if (n->guard_mark != pass) {
      n->guard_mark = pass;
      n->guard_modes = 0;
    }
    // A walk in SOL mode 1 reaches all that one in mode 0 reaches, and more.
    const int modes_bit = 1 << (sm * 3 + em);
    const int covered = sm == 0 ? modes_bit | 1 << (3 + em) : modes_bit;
    if (n->guard_modes & covered) return;
    n->guard_modes |= modes_bit;
    const bool has_sol = n->sol == '^';
    const bool has_eol = n->eol == '$';
    const bool blocked = (has_sol && sm == 0) || (has_eol && em == 0);
    const bool bypass = !blocked && ((has_sol && sm == 1) || (has_eol && em == 1));
    if (!blocked && !bypass && n->closure_mark != pass) {
      n->closure_mark = pass;
      out.push_back(n->index);
    }
    stack.push_back({n, sm, em, bypass ? -1 : 0});
  };
  enter(root, sol_mode, eol_mode);
  while (!stack.empty()) {
    const frame f = stack.back();
    nfa_node* n = f.node;
    if (f.next_child == -1) {
      stack.back().next_child = 0;
      nfa_node* target = n->next;
      if (target && target != nfa_unassigned()) {
        const int sm = n->sol == '^' && f.sol_mode == 1 ? 0 : f.sol_mode;
        const int em = n->eol == '$' && f.eol_mode == 1 ? 0 : f.eol_mode;
        enter(target, sm, em);
      }
      continue;
    }
    if (f.next_child < static_cast<int>(n->epsilon.size())) {
      ++stack.back().next_child;
      enter(n->epsilon[static_cast<std::size_t>(f.next_child)], f.sol_mode, f.eol_mode);
      continue;
    }
    stack.pop_back();
  }
}

}  // namespace

nfa_index::nfa_index(const std::vector<nfa_node*>& set_nodes) : nodes(set_nodes) {
  // Byte classes by refinement: each distinct label splits every class into the bytes it
  // takes and those it leaves; new classes are numbered in the order of their first byte.
  const std::size_t n = nodes.size();
  int count = 1;
  std::unordered_set<std::string> seen_labels;
  for (const nfa_node* node : nodes) {
    if (node->sol == '^') has_sol = true;
    if (!node->labelled() || count == 256) continue;
    if (!seen_labels.emplace(node->label, sizeof node->label).second) continue;
    int remap[512];
    std::fill(remap, remap + 2 * count, -1);
    int next = 0;
    for (int c = 0; c < 256; ++c) {
      const int key = class_of[c] * 2 + (node->label[c] != '.' ? 1 : 0);
      if (remap[key] < 0) remap[key] = next++;
      class_of[c] = static_cast<std::uint8_t>(remap[key]);
    }
    count = next;
  }
  class_count = count;
  std::vector<int> first_byte(static_cast<std::size_t>(count), -1);
  class_begin.assign(static_cast<std::size_t>(count) + 1, 0);
  for (int c = 0; c < 256; ++c) {
    if (first_byte[class_of[c]] < 0) first_byte[class_of[c]] = c;
    ++class_begin[class_of[c] + 1u];
  }
  for (int k = 0; k < count; ++k) class_begin[k + 1u] += class_begin[static_cast<std::size_t>(k)];
  class_bytes.resize(256);
  {
    std::vector<int> fill(class_begin.begin(), class_begin.end() - 1);
    for (int c = 0; c < 256; ++c) class_bytes[static_cast<std::size_t>(fill[class_of[c]]++)] = static_cast<std::uint8_t>(c);
  }
  label_begin.assign(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    label_begin[i] = static_cast<int>(label_classes.size());
    const nfa_node* node = nodes[i];
    if (!node->labelled() || node->next == nfa_unassigned()) continue;
    for (int k = 0; k < count; ++k)
      if (node->label[first_byte[static_cast<std::size_t>(k)]] != '.')
        label_classes.push_back(static_cast<std::uint8_t>(k));
  }
  label_begin[n] = static_cast<int>(label_classes.size());
  for (int m = 0; m < closure_modes; ++m) {
    closures_[m].resize(n);
    closed_[m].assign(n, 0);
  }
}

const std::vector<int>& nfa_index::closure_of(int root, int mode) {
  const std::size_t i = static_cast<std::size_t>(root);
  std::vector<int>& out = closures_[mode][i];
  if (!closed_[mode][i]) {
    closure(nodes[i], mode, 2, out);
    finish_set(out);
    closed_[mode][i] = 1;
  }
  return out;
}

nfa_index& regex::index() const {
  if (!index_) {
    std::vector<nfa_node*> raw;
    raw.reserve(nodes_.size());
    for (const auto& n : nodes_) raw.push_back(n.get());
    index_ = std::make_unique<nfa_index>(raw);
  }
  return *index_;
}

