// Lexers over chosen expressions of one set, built one after the other with shared work (the
// context lexers over the ordinary lexer's expressions).
//
// Without SOL anchors there are no bypass pairs, so a DFA state is its node set and nothing
// else; and as the fragments of different expressions share no node, the transitions of a set
// are the same in every construction that reaches it. So the sets are interned once for all
// constructions, each with its transitions (made when a construction first reaches it) and its
// matches, and a construction only walks the sets its start reaches. The compact states it
// walks (transitions by runs of symbols) are compressed and written as table rows with the
// rules of dfa_compress and dfa_stream_packed, so the block is the one those give after
// nfa_to_dfa_over.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "regex/lexer_merge.h"
#include "regex/regex.h"

struct nfa_index;

class shared_dfa_builder {
 public:
  // source must stay as it is while the builder is used.
  explicit shared_dfa_builder(const regex& source);
  ~shared_dfa_builder();
  shared_dfa_builder(const shared_dfa_builder&) = delete;
  shared_dfa_builder& operator=(const shared_dfa_builder&) = delete;

  // Whether constructions can be shared: no node of the source carries SOL, and traces are
  // off (they name the states of a construction of its own).
  bool usable() const { return usable_; }

  // The table block (by runs) of the lexer over the source's expressions with the given match
  // numbers, row 0's match entry error_token: what nfa_to_dfa_over, dfa_compress and
  // dfa_stream_packed give on a set with the source's options. False, with nothing built, when
  // nfa_to_dfa_over would refuse the numbers, and when the DFA needs more states than the
  // source's options allow (nfa_to_dfa_over stops with its message then).
  bool build(const std::vector<int>& matches, int error_token, packed_lexer_block& out);

  // The last build's DFA states in the walk order that compression starts with, as the
  // eliminated-token check takes them: each state's winning match and its match list.
  void records(std::vector<dfa_match_record>& out) const;
  // Whether each of matches is the winning match of some state of the last build.
  bool every_match_wins(const std::vector<int>& matches);

 private:
  using node_set = std::vector<int>;
  struct node_set_hash {
    std::size_t operator()(const node_set& s) const;
  };
  // A transition run: from symbol begin up to the next run's begin (or the end) the target is
  // target, a set id, or none (-1).
  struct run {
    int begin;
    int target;
  };
  struct set_record {
    int match = 0;                       // the smallest match of the set's nodes, 0 for none
    std::uint32_t matches_begin = 0;     // its match list, ascending: match_pool_[begin, end)
    std::uint32_t matches_end = 0;
    bool expanded = false;               // runs made
    std::uint32_t runs_begin = 0;        // its transitions over all 258 symbols:
    std::uint32_t runs_end = 0;          // run_pool_[begin, end), adjacent targets differ
    bool has_transitions = false;
    int content = -1;                    // sets with equal match and runs have one content id
  };

  // The id of the set held in scratch_ (sorted, no duplicates), interned when new.
  int intern_scratch();
  // The union of the closures of roots in mode (and the nodes of extra) into scratch_, sorted.
  void closure_into(const std::vector<int>& roots, int mode, const node_set* extra);
  // The set of the closure (interned), or -1 when it is empty.
  int successor(const std::vector<int>& roots, int mode);
  void expand(int id);
  // The walk from start into walk_; false (walk_ empty) when it reaches more than limit sets.
  bool walk(int start, std::size_t limit);
  // The table rows of the walked states rows_ (walk positions, the start first) into out;
  // runs_of(i, f) gives position i's transitions as f(first symbol, target position or -1).
  template <class Runs>
  void write_rows(packed_lexer_block& out, int error_token, Runs runs_of);

  const regex& source_;
  nfa_index& nfa_;
  bool usable_ = false;
  int max_states_ = 0;
  // Per byte class, its bytes as ranges [first, second).
  std::vector<std::vector<std::pair<int, int>>> class_ranges_;

  std::unordered_map<node_set, int, node_set_hash> ids_;
  std::vector<const node_set*> sets_;  // id -> nodes
  std::vector<set_record> records_;    // id -> matches and transitions
  std::vector<int> match_pool_;
  std::vector<run> run_pool_;

  // The walk of one build, over set ids: the stamp marks the sets it reached, position is each
  // one's place in the walk.
  unsigned stamp_ = 0;
  std::vector<unsigned> mark_;
  std::vector<int> position_;
  std::vector<int> walk_;
  // Per walk position.
  std::vector<int> match_;
  std::vector<char> has_transitions_;
  std::vector<int> row_of_;
  std::vector<int> rows_;
  std::vector<packed_lexer_block::run> runs_;  // the rows' runs, before they go to the block
  std::vector<int> start_roots_;
  node_set start_extra_;

  std::unordered_map<std::vector<int>, int, node_set_hash> contents_;  // content -> id
  std::vector<int> content_key_;
  std::vector<unsigned> content_mark_;  // per content id; also stamps winner_mark_
  unsigned content_stamp_ = 0;
  std::vector<unsigned> winner_mark_;   // per match number

  // Scratch.
  node_set scratch_;
  std::vector<std::vector<int>> buckets_;  // per byte class: targets of the nodes taking it
  std::vector<int> touched_;
  std::vector<int> eol_targets_;
  std::vector<int> roots_;
  struct span {
    int first, end, target;
  };
  std::vector<span> spans_;
  std::vector<int> pending_;
};
