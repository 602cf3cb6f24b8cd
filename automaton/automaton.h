// The LR automaton: grammar analysis, scoped productions and production ordering, canonical
// LR(1) states with the two-phase closure, conflict resolution and LR ranks, LALR(1) merging,
// the build sequence with its listings and summary. The compile driver runs the stages through
// the stage values of stages.h, with the options each needs; lexer generation (regex/) reads the
// finished states, and the summary is handed the lexer's counts, so that nothing here knows the
// lexer.
//
// Records are compact because canonical LR(1) automata of real grammars run to a million
// states: an item is two 32-bit words. Its identity (production, dot position, lookahead and
// scope) is one number, decoded through the automaton (automaton::fields); the flags that the
// later steps need (kernel, active, clean) share that word; the successor is the creation
// serial of the target state. `reduce` is not stored: once the successor walk has passed a
// state it is exactly "the dot is at the end", which is the only time anything reads it.
// Conflict and lost counts live beside the items of the few states that have conflicts.
// Beyond that, a finished canonical state keeps no item list at all, only what rebuilds it
// (see state): the closure memo already holds the closure items, so a state's list is its
// kernel plus the memo runs it copied. Everything that reads items goes through items_of.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "automaton/grammar_analysis.h"
#include "automaton/grammar_numbering.h"
#include "automaton/pair_list.h"
#include "automaton/progress.h"
#include "grammar/grammar.h"
#include "support/list.h"

class automaton;
class id_map;
class kernel_index;
class pair_set;
class precedence_rules;

// The optional LALR merge (-l) and the listings of the automaton before it (-U).
struct merge_options {
  int level = 0;              // -l count: 0 canonical LR(1), 1 merge, 2 merge after a trial
  bool listings = false;      // -U in any form: sort the items and print what is asked below
  bool transitions = false;   // -Ux
  bool states = false;        // -Us (with each state's input tokens under -Ui)
  bool input_tokens = false;  // -Ui
  // --lalr-reference (test builds only): level 1 always builds every canonical state and
  // merges them, the reference that the direct LALR(1) route is compared with.
  bool reference = false;
  trace_options trace;
};

// The listings after the lexers and the compile summary's form.
struct listing_options {
  bool goal = false, tokens = false, productions = false;  // -g -t -p
  bool transitions = false, states = false, input_tokens = false;  // -x -s -i
  bool merged = false;         // -l: the state line names the merges
  bool context_lexer = false;  // -k: the two lexer lines
  bool signatures = false;     // -G: the states listing shows each state's input signature
};

// The lexer counts that the compile summary prints.
struct lexer_summary {
  int contexts = 0;       // lexers of the registry, the ordinary one included
  int ordinary_rows = 0;  // rows of the ordinary lexer
  int combined_rows = 0;  // rows of the combined context tables (-k)
};

// One distinct set of input tokens. The automaton keeps each set once and its states refer to
// it: a million canonical states share a few thousand sets.
struct input_token_set {
  token_refs tokens;      // sorted by name; refers
  std::string signature;  // ids of the tokens joined by "."
};

struct item {
  // identity << 3 | kernel | active | clean
  std::uint32_t bits = 0;
  // Creation serial + 1 of the state reached by shifting the cursor token; 0 for none.
  std::uint32_t successor = 0;

  static constexpr std::uint32_t kernel_bit = 1, active_bit = 2, clean_bit = 4;
  std::uint32_t identity() const { return bits >> 3; }
  bool kernel() const { return (bits & kernel_bit) != 0; }
  bool active() const { return (bits & active_bit) != 0; }
  bool clean() const { return (bits & clean_bit) != 0; }
  void set_flag(std::uint32_t bit, bool on) { bits = on ? (bits | bit) : (bits & ~bit); }
};

// Conflict tallies of one item, kept by the conflict step; zero for almost every item.
struct item_counts {
  std::int32_t conflict_count = 0;
  std::int32_t lost_count = 0;
};

// Everything an item's identity stands for.
struct item_fields {
  ::production* production = nullptr;
  std::int32_t cursor = 0;          // 1 before the first right-hand token; count() = completed
  token* cursor_token = nullptr;    // token at the dot, or the lookahead when completed
  token* lookahead = nullptr;
  token* scope = nullptr;           // never null
  bool completed = false;
};

// A state is kept in one of two forms. Resident: `items` (and `counts`) hold the item list.
// Compact: only what the item list is made of is kept: the kernel items, the closure memo runs
// that the closure copied (in order), and the transitions; automaton::expand rebuilds the list
// exactly, flags and successors included. Canonical states live compact once built; a state
// that a merge changed is pinned resident. Read items through automaton::items_of.
struct state {
  std::int32_t number = 0;          // 1.. in creation order; renumbered after merging
  std::int32_t kernel_count = 0;    // kernel items added to the state
  std::uint32_t conflict_free = 1;  // cleared by the first conflict of the state
  token* accessing_token = nullptr; // START for state 1
  std::int32_t lr_rank = -1, eos_lr_rank = -1;
  std::int32_t default_reduction = 0;  // -(production id) when lr_rank is 0, else 0
  // Kernel items first, then closure items in the order the closure added them, until the
  // build sequence sorts them by cursor token id. Valid while resident.
  std::vector<item> items;
  // Empty, or one entry per item (same order) once an item of the state took part in a
  // conflict. Valid while resident.
  std::vector<item_counts> counts;
  const input_token_set* inputs = nullptr;  // the input tokens, once computed; owned by the automaton
  std::uint32_t serial = 0;         // creation serial: never changes, item successors use it

  // --- the compact form ---
  std::uint32_t kernel_at = ~0u;         // the identities of the first kernel_count items (kernel_ids)
  std::uint32_t item_count = 0;          // items of the closed state (before any merge)
  // The memo runs copied by the closure (id << 1 | group), kept once per distinct list in
  // the memo (automaton::runs_of); ~0 for none.
  std::uint32_t runs = ~0u;
  std::vector<std::uint64_t> transitions;  // token index << 32 | successor serial + 1, by token
  // What the closure's conflict step left live beside the transitions: token index << 32 |
  // production index for every live reduction, and token index << 32 | no_shift for a
  // transition token whose shift lost. Read by live_actions and the input-token step, so that
  // neither rebuilds the items of a canonical state. A merged (pinned) state reads its items.
  pair_list live_reductions;
  static constexpr std::uint32_t no_shift = ~0u;
  bool resident = true;
  bool pinned = false;         // changed by a merge: never compacted again
  bool sorted = false;         // items sorted by cursor token id
  bool stray_kernel = false;   // the closure copied a kernel-flagged item
  bool odd_kernel = false;     // registered by a leading kernel run longer than its kernel
  bool rank_known = false;     // lr_rank and friends computed from the canonical items
  bool flags_ready = true;     // resident items carry their flags, counts and successors

  const token_refs& input_tokens() const { return inputs ? inputs->tokens : no_inputs().tokens; }
  const std::string& input_signature() const { return inputs ? inputs->signature : no_inputs().signature; }
  static const input_token_set& no_inputs() {
    static const input_token_set empty;
    return empty;
  }
  std::int32_t conflict_count(std::size_t i) const { return counts.empty() ? 0 : counts[i].conflict_count; }
  std::int32_t lost_count(std::size_t i) const { return counts.empty() ? 0 : counts[i].lost_count; }
  item_counts& counts_at(std::size_t i) {
    if (counts.empty()) counts.resize(items.size());
    return counts[i];
  }
};

// The automaton's states in list order. The records themselves are owned by the automaton's
// store (by creation serial), so that merging can drop states without shifting the list.
using state_list = list<state, ownership::refers>;

// The states of one grammar, built on its numbering (grammar_numbering.h).
class automaton : private grammar_numbering {
 public:
  // The states of the given grammar, which the automaton reads from build_states on; it must
  // outlive the automaton.
  explicit automaton(const ordered_grammar& grammar);
  ~automaton();
  automaton(const automaton&) = delete;
  automaton& operator=(const automaton&) = delete;

  // --- the stages, in the order the compile driver calls them ---
  // The LR(1) states; each state's conflicts are resolved and reported as its closure ends.
  void build_states(const trace_options& trace);
  // With options.level: the listings before merging, then the LALR merge.
  void merge_states(const merge_options& options);
  // In place of build_states and merge_states, where lalr_route_use allows it: the merged
  // states built over the LR(0) cores (or, for a grammar whose LALR(1) states have conflicts,
  // the canonical states only where the merge keeps them or on the way there), equal to what
  // the two stages give in everything but the order of the items inside a state. False, with
  // nothing changed that build_states does not set up again, otherwise.
  bool build_lalr_states(const merge_options& options, const listing_options& listings);
  // Every state's actions in token order; with input_tokens the per-state input tokens.
  void settle_actions(bool input_tokens);
  // The listings, the compile summary with the lexer's counts, and the LR verdict.
  void report(const listing_options& options, const lexer_summary& lexers);

  // --- reading the states (listings, output walks, tests) ---
  // Makes s resident (full: flags, counts, successors and order as well; else the item
  // identities in closure order only). Compact states stay resident until a few other
  // states have been expanded after them.
  void expand(state* s, bool full = true);
  // A copy of the full item list of a state (expanded first when compact); the copy stays
  // valid whatever is expanded later. Expanding changes nothing that can be seen, only which
  // states are resident; the record is the automaton's own, found by its serial.
  std::vector<item> items_of(const state* s) {
    state* own = by_serial_[s->serial].get();
    expand(own);
    return own->items;
  }
  // One live action of a state: on token `on`, go to `target`, or reduce by `reduce` when
  // target is null.
  struct live_action {
    token* on = nullptr;
    const state* target = nullptr;
    production* reduce = nullptr;
  };
  // The live actions of s in the order of its items (ascending token id once they are sorted),
  // into out; a canonical state answers from its record without rebuilding its items, a merged
  // one from its items, which stay resident. For the settled states (settle_actions).
  void live_actions(const state* s, std::vector<live_action>& out) const;
  // The live actions of the states as table cells, for the table walks: per state the token id
  // and the action (the target state's number for a shift or go-to, -(production id) for a
  // reduction) of each live action, in the order live_actions gives. Made once per walk, after
  // the last stage: it holds the numbers that a canonical state's compact record is read with,
  // so that neither the target states nor the tokens are visited per cell.
  class action_cells {
   public:
    explicit action_cells(const automaton& a);
    // Not fewer than the cells of s.
    std::size_t bound(const state* s) const;
    // The cells of s into ids (token ids) and actions, each with room for bound(s); their number.
    std::size_t of(const state* s, std::int32_t* ids, std::int32_t* actions);

   private:
    struct cell {
      std::int32_t token, action;
    };
    std::size_t from_live_actions(const state* s, std::int32_t* ids, std::int32_t* actions);

    const automaton& a_;
    std::int32_t unknown_ = 0;
    std::vector<std::int32_t> token_id_;       // token index -> id
    std::vector<std::int32_t> state_number_;   // serial -> number (0 for a state no longer there)
    std::vector<std::int32_t> production_id_;  // production index -> id
    std::vector<std::uint32_t> lost_;          // token index -> mark_ of a state whose shift lost
    std::uint32_t mark_ = 0;
    std::vector<cell> shifts_;
    std::vector<std::uint64_t> reduction_bits_;   // per token id: a live reduction on it (state at hand)
    std::vector<std::int32_t> reduction_action_;  // token id -> its reduction's action
    std::vector<live_action> actions_;
  };
  // Drops the item list of a canonical state; expand brings it back.
  void compact(state* s);

  // --- item decoding ---
  production* item_production(const item& it) const;
  token* item_cursor_token(const item& it) const;
  bool item_completed(const item& it) const;
  state* item_successor(const item& it) const;
  item_fields fields_of(const item& it) const { return fields(it); }

  // --- texts (listings, debug trace, conflict reports); s must be resident ---
  std::string dotted_item_text(const item& it, bool quoted) const;
  std::string item_line(const state& s, std::size_t i) const;
  std::string state_text(const state& s) const;
  std::string transition_text(const state& s) const;
  std::string input_token_text(const state& s) const;

  // The grammar the states are of.
  const ordered_grammar& grammar() const { return grammar_; }

  // --- fields ---
  int warnings = 0;  // of the automaton and of lexer generation (the analysis counts its own)
  state_list states;
  int shift_reduce_conflicts = 0, reduce_reduce_conflicts = 0;
  // With log_conflicts, every conflict the conflict step reports, as reported: the state's
  // creation serial and number at the time, and the two items (for --explain and --report).
  struct conflict_record {
    std::uint32_t serial;
    std::int32_t number;
    item a, b;
  };
  bool log_conflicts = false;
  std::vector<conflict_record> conflict_log;
  int states_before_merge = 0, states_after_merge = 0, merge_count = 0;
  // With a kelp_precedence block (precedence.cpp): the shift-reduce conflicts it settled.
  int precedence_settled = 0;
  bool has_precedence() const { return grammar_.precedence != nullptr; }

 private:
  // The grammar, numbered afresh by take_grammar when the states are built (the grammar value
  // may be filled in after the automaton is made), and its precedence rules.
  const ordered_grammar& grammar_;
  const precedence_rules* precedence_ = nullptr;
  void take_grammar();
  const grammar_numbering& numbering() const { return *this; }

  // --- precedence.cpp ---
  bool precedence_quiet_ = false;  // settling again after a merge: reported already
  // One token's group of resolve_conflicts: settles what precedence settles and leaves in
  // the group the items that the ordinary step still has to resolve.
  // Each settled pair goes into settled: the two item positions (in list order) and the
  // outcome.
  void settle_by_precedence(state* s, std::size_t g0, std::uint32_t token_index,
                            std::vector<std::array<std::uint32_t, 3>>& settled);
  // The reports of the settled pairs of s, counted in precedence_settled.
  std::string precedence_reports(const state& s, const std::vector<std::array<std::uint32_t, 3>>& settled);

  struct closure_memo;
  struct lalr_route;  // build_lalr_states
  // Whether build_lalr_states may run, the one place that decides it: not at all, only for a
  // grammar without LALR(1) conflicts, or split around the conflicts as well.
  enum class lalr_route_use { none, conflict_free, split };
  lalr_route_use lalr_route_for(const merge_options& options, const listing_options& listings) const;
  void discard_states();
  trace_options trace_;  // of the stage that runs
  progress progress_;    // the -P display of the state loops, for the run

  // --- the steps of the stages ---
  std::uint32_t state_successors(state* s);
  // trial (-ll): each merge is first tried on a copy and left out if it would conflict.
  int lalr_merge(bool trial);
  // Conflict step; returns the number of conflicting pairs found in the state.
  int resolve_conflicts(state* s, bool report);
  // The conflict step of a state where no token has a reduction beside another item, which is
  // most states: every later item of a token goes inactive, and with live the live actions are
  // recorded. False when some token has a conflict; resolve_conflicts then does the rest.
  bool settle_without_conflicts(state* s, bool live);
  void compute_lr_rank();
  void compute_input_tokens();
  // Fills s->live_reductions from the resolved items of a resident state.
  void record_live_actions(state* s);
  void sort_state_items(state* s);
  void print_goal() const;
  void print_productions() const;
  void print_transitions();
  void print_states(bool with_input_tokens, bool with_signatures);
  void print_input_tokens();
  void print_summary(bool merged, bool context_lexer, const lexer_summary& lexers) const;
  void print_lr_verdict() const;
  std::string production_line(const production& p) const;

  item_fields fields(const item& it) const;
  std::int32_t item_cursor(const item& it) const;
  token* item_lookahead(const item& it) const;
  token* item_scope(const item& it) const;
  // Whether the item reduces: its dot stands at the end (read from the item's coding, no flag
  // of its own is kept).
  bool item_reduce(const item& it) const { return item_completed(it); }

  std::int32_t next_state_number = 1;
  int total_conflicts = 0;
  std::int32_t lr_rank = -1, eos_lr_rank = 0;

  // The grammar numbered, and the tables of the compact item identities made for it.
  void index_grammar();
  // The identity of (production, cursor, lookahead, scope), numbered on first use.
  std::uint32_t make_identity(std::uint32_t prod, std::uint32_t cursor, std::uint32_t la, std::uint32_t scope);

  // add item / copy item: the index of the item in s (new or the same item found).
  std::size_t add_item(const char* label, state* s, std::uint32_t prod, std::uint32_t cursor,
                       std::uint32_t la, bool kernel, std::uint32_t scope);
  std::size_t copy_item(const char* label, state* s, std::uint32_t identity, bool kernel);
  std::size_t insert_item(const char* label, bool copying, state* s, std::uint32_t identity, bool kernel);
  void register_state(state* s);
  std::uint32_t pos_index_of(const item& it) const { return cores_[it.identity() >> scope_bits_].pos; }
  std::uint32_t la_of(const item& it) const { return cores_[it.identity() >> scope_bits_].la; }
  std::uint32_t scope_of(const item& it) const { return it.identity() & scope_mask_; }
  std::uint32_t core_of(const item& it) const { return it.identity() >> scope_bits_; }
  std::uint32_t cursor_token_index(const item& it) const { return core_token(it) & ~completed_flag; }
  std::uint32_t next_token_mark();
  void close(state* s);
  void follow(state* s, std::uint32_t iprod, bool has_la, std::uint32_t la, std::uint32_t iscope,
              std::uint32_t pprod, std::uint32_t pos, std::vector<std::uint32_t>& out);
  // Makes s the state whose items the same-item index answers for.
  void index_state(const state* s);
  std::uint32_t effective_scope(const item& it) const;
  void merge_into(state* a, const state* b);
  struct merge_marks;  // lalr_merge's marks for merge_compact_into
  void merge_compact_into(state* a, const state* b, merge_marks& marks);
  std::string quoted_name(const token* t) const;
  // The report line of item i of s with the given tallies.
  std::string conflict_line(const state& s, std::size_t i, const item_counts& shown) const;
  mutable std::vector<std::string> quoted_dotted_;  // per position: its quoted dotted text, once made
  void append_state(state* s);

  // Item identities: core << scope_bits_ | scope. Every distinct core (position, lookahead)
  // that occurs is numbered in order of first use, so the tables grow with the items that
  // exist, whatever the size of the grammar.
  struct core_info {
    std::uint32_t pos, la;
  };
  // Per core: the closure memo's phase-1 group of its items once made (see close), no_group
  // before, or nothing_to_close when the dot is not before a non-terminal with productions.
  static constexpr std::uint32_t no_group = ~0u, nothing_to_close = ~1u;
  std::vector<std::uint32_t> core_group_;
  // Per core, side by side for the loops that group a state's items and shift them: the
  // cursor token index, with completed_flag when the dot is at the end (the token is then the
  // lookahead's), and the core with the dot moved past one token, once asked for.
  static constexpr std::uint32_t completed_flag = 1u << 31;
  struct core_step {
    std::uint32_t token;
    std::uint32_t shifted = ~0u;
  };
  std::vector<core_step> core_steps_;
  std::uint32_t core_token(const item& it) const { return core_steps_[it.identity() >> scope_bits_].token; }
  // Copies memo records (identity << 1 | kernel flag) into the indexed state s, untraced.
  void copy_records(state* s, const std::uint32_t* d, std::uint32_t length);
  // The identity of the successor step's kernel item for it, with the given scope.
  std::uint32_t shifted_identity(const item& it, std::uint32_t scope) {
    const std::uint32_t shifted = core_steps_[core_of(it)].shifted;
    return shifted != ~0u ? (shifted << scope_bits_) | scope : new_shifted_identity(it, scope);
  }
  std::uint32_t new_shifted_identity(const item& it, std::uint32_t scope);
  std::vector<core_info> cores_;
  // position * lookaheads + lookahead -> core, or ~0 (empty for big grammars: identity_maps)
  std::vector<std::uint32_t> core_table_;
  static constexpr std::uint64_t direct_core_limit = 1u << 23;
  struct identity_maps;
  std::unique_ptr<identity_maps> id_maps_;
  std::uint32_t scope_bits_ = 0, scope_mask_ = 0;
  // Key of a closure memo entry: (position, production, lookahead).
  std::uint64_t memo_key(std::uint32_t pos, std::uint32_t prod, std::uint32_t la) const {
    return (static_cast<std::uint64_t>(pos) * prod_.size() + prod) * nla_ + la;
  }

  // Same-item index: core (production, cursor, lookahead) -> item position in indexed_; one
  // entry per core that exists.
  struct core_entry {
    std::uint32_t stamp = 0, slot = 0;  // slot is valid while stamp equals stamp_
  };
  std::vector<core_entry> core_index_;
  std::uint32_t stamp_ = 0;
  const state* indexed_ = nullptr;
  // Per-token scratch for grouping a state's items by token (stamped, so never cleared).
  std::vector<std::uint32_t> token_stamp_, token_last_, chain_;
  std::uint32_t token_mark_ = 0;
  std::vector<std::uint32_t> visited_stamp_;
  std::uint32_t visited_mark_ = 0;
  std::uint32_t closure_mark_ = 0;
  struct {
    std::vector<std::uint32_t> next_same, key, members, reductions_before;
    std::vector<char> completed;
    std::vector<item_counts> initial_counts;
  } conflict_scratch_;  // working lists of resolve_conflicts (never re-entered)
  std::unique_ptr<pair_set> conflict_pairs_;
  bool quiet_ = false;                            // no add/copy trace (replaying a closure)
  std::vector<std::uint32_t> resident_;           // serials of expanded compact states, oldest first
  // The item buffer of the last compacted state, kept for the next closure or replay.
  std::vector<item> spare_items_;
  void take_spare_items(state* s);
  void replay(state* s);
  void expand_for_merge(state* s);
  void restore_item_order(state* s);
  void note_resident(state* s);
  void state_rank(state* s, std::int32_t& rank, std::int32_t& eos_rank, std::int32_t& reduction);
  std::uint32_t new_closure_mark();

  std::unique_ptr<closure_memo> memo_;
  std::vector<std::unique_ptr<state>> by_serial_; // creation serial -> state (null once destroyed); owns
  std::uint32_t next_serial_ = 0;
  // The kernels of the compact states, and the index of the walk's search (kernel_index.h).
  std::unique_ptr<kernel_index> kernels_;
  std::vector<std::uint32_t> kernel_ids_scratch_;
  // The kernel item identities of a closed state, kernel_count of them; null for a state built
  // resident (the merged states of the -l routes).
  const std::uint32_t* kernel_ids(const state* s) const;
  void store_kernel(state* s);
  struct record_span {
    const std::uint32_t* begin() const { return data; }
    const std::uint32_t* end() const { return data + length; }
    const std::uint32_t* data;
    std::uint32_t length;
  };
  record_span runs_of(const state* s) const;
  std::vector<std::uint32_t> odd_kernel_states_;  // states whose leading kernel run is longer
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> odd_front_;  // their run's cores
  // The distinct input token sets, by the ranks of their tokens in name order
  // (compute_input_tokens).
  struct ranks_hash {
    std::size_t operator()(const std::vector<std::uint32_t>& v) const {
      std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ v.size();
      for (std::uint32_t x : v) h = (h ^ x) * 0x100000001b3ULL;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  std::unordered_map<std::vector<std::uint32_t>, std::unique_ptr<input_token_set>, ranks_hash> input_sets_;
  std::vector<std::uint32_t> forward_;            // merge redirects: serial -> serial + 1
  std::uint64_t kernel_hash(const state& s, std::size_t count) const;
  state* find_equal_state(const state& n);
  // The same search for the kernel of the given identities, size and hash (kernel_ids_hash);
  // with unique, or when a repeated core turns up, the list is left without repeated cores
  // and count and hash follow.
  // The state's creation serial, or ~0 for none.
  std::uint32_t find_kernel(std::uint32_t* ids, std::uint32_t& count, std::uint64_t& hash, bool unique);
  std::uint64_t kernel_ids_hash(const std::uint32_t* ids, std::uint32_t count) const;
  template <class Same, class Member>
  std::uint32_t first_equal_state(std::uint64_t hash, std::int32_t count, const Same& same, const Member& member);
  // The successor kernels of a closed, resident state, worked out before it is compacted:
  // the transitions whose target exists already, and per state serial, for each other cursor
  // token in order of first occurrence, token index, size, hash (two words) and the kernel
  // identities. The walk reads them instead of rebuilding the items.
  std::vector<std::vector<std::uint32_t>> plans_;
  std::vector<std::uint32_t> plan_scratch_, runs_scratch_, heads_scratch_;
  std::vector<std::uint32_t> kernel_seen_;  // per core: kernel_mark_ when in the kernel at hand
  std::uint32_t kernel_mark_ = 0;
  std::uint32_t next_kernel_mark();
  void plan_successors(state* s);
  // With plan_filtered_, plan_successors plans only the tokens whose plan_wanted_ entry is
  // plan_wanted_mark_ (the split -l route wants only the successors it builds).
  bool plan_filtered_ = false;
  std::vector<std::uint32_t> plan_wanted_;
  std::uint32_t plan_wanted_mark_ = 0;
  std::uint32_t plan_wanted_count_ = 0;  // tokens wanted
  void take_successors(state* s);
  // Takes the plan of s and calls f(token, ids, count, hash) for each open kernel in it.
  template <class F>
  void take_plan(state* s, F f) {
    if (plans_.size() <= s->serial || plans_[s->serial].empty()) return;
    std::vector<std::uint32_t> plan = std::move(plans_[s->serial]);
    plans_[s->serial] = std::vector<std::uint32_t>();
    for (std::size_t k = 0; k < plan.size();) {
      const std::uint32_t stored = plan[k + 1];
      f(plan[k], plan.data() + k + 4, stored, plan[k + 2] | (static_cast<std::uint64_t>(plan[k + 3]) << 32));
      k += 4 + stored;
    }
  }
  // Numbers, closes and registers a state whose kernel no state had.
  void open_state(state* next, token* accessing);
  state* open_first_state();
  state* open_planned(const std::uint32_t* ids, std::uint32_t count, std::uint32_t token, std::int32_t number);
};

inline bool automaton::item_completed(const item& it) const { return (core_token(it) & completed_flag) != 0; }

// Sorts items (and their counts, when present) by cursor token id ascending, exactly as
// list_sort with a strict predicate orders them, ties included.
void sort_items_like_list(std::vector<item>& items, std::vector<item_counts>& counts,
                          const std::vector<std::uint32_t>& keys);

