// Explaining conflicts (--explain, --report): a read-only picture of the finished states, the
// clashes in them, and for each clash an example that shows it.
//
// The search works on the states as built (canonical LR(1), or merged with -l). It first finds
// the shortest way from the start to the state in which the reduction really has the clash
// token as its lookahead (a walk over (state, item, lookahead) that follows FIRST sets, so that
// merged lookaheads do not mislead it), then runs two parsers side by side from there, one
// taking each action of the clash, over the same sentence form (symbols chosen by the search,
// non-terminals included) until both accept: that is a unifying example, one sentence form
// with two derivations. When the bound runs out first, each parser is completed on its own:
// two sentence forms that agree up to the clash token. A reduce-reduce clash whose two
// reductions take the token only after different prefixes, in a merged automaton, is shown as
// the two canonical states (kernels with lookaheads) that the merge put together.
#pragma once

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "automaton/automaton.h"

struct view_item {
  const production* prod = nullptr;
  int dot = 0;                // right-hand symbols before the dot (NULL tokens not counted)
  const token* on = nullptr;  // the symbol after the dot, or the lookahead when completed
  bool completed = false;
  int target = -1;            // index of the successor state; -1 for none
  bool active = true;
  bool kernel = false;
  int conflicts = 0, lost = 0;
};

struct view_state {
  int number = 0;
  const token* accessing = nullptr;
  bool conflict_free = true;
};

// Items are read from the automaton when asked for and kept until released, so that a big
// automaton is never copied whole.
struct automaton_view {
  std::vector<view_state> states;  // in list order: index i has number i + 1
  const token* goal = nullptr;
  const token* eos = nullptr;
  const token* null = nullptr;
  bool merged = false;             // -l merged some states
  std::vector<const production*> productions;  // in id order
  std::vector<const token*> tokens;            // all tokens, by id order

  // The items of state i, in list order.
  const std::vector<view_item>& items(std::size_t i) const;
  view_item item_of(const state* s, const item& it, std::size_t at) const;  // at: its place in s
  void release(std::size_t i) const;

  automaton* source = nullptr;
  std::vector<state*> records;
  std::vector<int> index_of_serial;                           // state serial -> index
  mutable std::unordered_map<const production*, std::vector<int>> dots;  // cursor -> dot
  mutable std::vector<std::vector<view_item>> loaded;
  mutable std::vector<char> is_loaded;
};

automaton_view view_of(automaton& a);

// The right-hand side of p without the NULL tokens.
std::vector<const token*> rhs_symbols(const automaton_view& v, const production& p);

// One token of one state on which the conflict step reported reductions meeting other items:
// the items, each (production, dot) once, in the order of the reports.
struct clash {
  int state = 0;  // index into view.states
  const token* on = nullptr;
  std::vector<view_item> items;
};
std::vector<clash> clashes_of(const automaton_view& v);

// A conflicting pair of items in one or more states: what one explanation covers.
struct conflict_pair {
  int state = 0;            // the first state with it (index)
  int reported_number = 0;  // the state's number in the compile report (before renumbering)
  view_item a, b;           // a a reduction, b a shift or a reduction
  const token* on = nullptr;
  std::vector<int> states;  // every state with the same pair on the same token (indexes)
};
std::vector<conflict_pair> conflict_pairs(const automaton_view& v);

struct explain_settings {
  double seconds = 5;        // the total bound, counted from start
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::string grammar_file;  // shown before line and column
};

struct explained_pair {
  std::string text;  // the whole block
  enum kind_t { unifying, non_unifying, merge_made, not_searched, no_example } kind = not_searched;
  // The example as terminal input with a "." before the clash token (empty when a symbol has
  // no plain form), and how many tokens come before the clash token.
  std::string input;
  int input_before = 0;
  std::string input_second;  // made by merging: the input that reaches the second state
};

// One explanation per pair, in the order of the pairs; a search that runs past the bound
// leaves the later pairs not_searched.
std::vector<explained_pair> explain_pairs(const automaton_view& v, const std::vector<conflict_pair>& pairs,
                                          const explain_settings& settings);

// "FILE:LINE:COLUMN: " for a production ("FILE: " when the line is not known).
std::string production_place(const production& p, const std::string& grammar_file);
// The dotted form of an item with quoted terminals, as the conflict reports show it.
std::string quoted_item(const automaton_view& v, const view_item& it);
std::string quoted_symbol(const token* t);
