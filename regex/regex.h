// regex: a set of regular expressions with match numbers, compiled to one NFA (Thompson
// fragments built by regex_semantics while the expression parser reduces), then by subset
// construction to a DFA over 258 symbols (bytes 0-255, SOL 256, EOL 257), then compressed and
// written as the lexer table block. The lexer generator and the test modes drive it.
//
// A lexer is one set: add_regex(expression, token number) per token, then nfa_to_dfa,
// dfa_compress and dfa_stream_format(ERROR); tables() is then the lexer table block, and
// reachable_states() with each state's matches tells which tokens win somewhere. A lexer over
// some of another set's tokens can skip the compiling: nfa_to_dfa_over(that set, numbers).
//
// Node and state numbers come from process-wide counters: NFA node numbers are never reset,
// so they stay unique across every set compiled in a run; DFA states are renumbered 1..k
// when a construction ends (state 1 is the start).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr int regex_symbol_count = 258;  // 256 bytes, then SOL and EOL
constexpr int regex_sol = 256;
constexpr int regex_eol = 257;

// "^SOL", "EOL$", the character itself for 32..126, "\xHH" otherwise.
std::string regex_symbol_text(int symbol);

struct nfa_node {
  int number = 0;
  int index = 0;     // position in its set's node storage
  char label[256];   // member map of the labelled transition ('.' = not a member)
  char sol = '.';    // '^' when SOL belongs to the label
  char eol = '.';    // '$' when EOL belongs to the label
  nfa_node* next = nullptr;  // none (pure epsilon node), nfa_unassigned(), or the target
  std::vector<nfa_node*> epsilon;  // in the order the construction added them
  int match = 0;     // the expression's match number on its accepting node, else 0
  int print_mark = 0;       // last dump that printed the node
  bool closure_valid = false;  // cleared whenever an epsilon successor is added
  bool entered = false;        // some transition or epsilon edge leads to the node
  // Working marks of the epsilon closure (one pass number each).
  unsigned closure_mark = 0;
  unsigned guard_mark = 0;
  int guard_modes = 0;

  nfa_node();
  bool labelled() const { return next != nullptr; }
  bool has_byte(unsigned char c) const { return label[c] != '.'; }
};

// The shared "labelled, target not yet known" sentinel.
nfa_node* nfa_unassigned();

// What a set takes from the command line.
// The most DFA states of one construction, and a tenth of the most NFA nodes of one set:
// 100000, or the value of the environment setting KELP_MAX_STATES (a positive number). A set
// that would need more stops with a message naming the expression, before the memory is taken.
int regex_default_max_states();
// An expression as the limit messages name it: escaped, long ones cut with their length.
std::string regex_message_name(const std::string& text);

struct regex_options {
  int debug_level = 0;      // the -G level of the construction traces and dumps
  int max_states = regex_default_max_states();
  int sol_prefix_mode = 0;  // 0 none, 1 an optional SOL in front of every expression, 2 only
                            // in front of an expression that uses no SOL (the lexer test's -h)
};

struct dfa_state {
  int number = 0;  // build counter while building; 1..k afterwards, in the order of the walks
  int row = 0;     // row of the lexer table block (0 when the state has no row)
  int set = -1;    // the construction's number of its node set
  std::vector<nfa_node*> nodes;  // ascending node number
  dfa_state* transition[regex_symbol_count] = {};
  std::vector<int> matches;  // ascending, no duplicates
  int match = 0;             // matches.front(), or 0
  bool closed = false;
  bool start = false;
  bool has_transitions = false;  // any of the 258 transitions set, the SOL link of a pair included
  unsigned walk_mark = 0;        // the last walk over the DFA that reached the state

  // Entries are set through set_transition; a redirection from one target to another may
  // write an entry directly (the set of used symbols stays the same).
  std::uint64_t used[5] = {};  // bit x of word x / 64: transition[x] is set

  void set_transition(int symbol, dfa_state* target) {
    transition[symbol] = target;
    const std::uint64_t bit = std::uint64_t{1} << (symbol & 63);
    if (target) {
      used[symbol >> 6] |= bit;
      has_transitions = true;
    } else {
      used[symbol >> 6] &= ~bit;
    }
  }
  // Calls f(symbol, target) for the set transitions, in ascending symbol order.
  template <class F>
  void each_transition(F f) const {
    for (int w = 0; w < 5; ++w)
      for (std::uint64_t bits = used[w]; bits; bits &= bits - 1) {
        const int x = w * 64 + __builtin_ctzll(bits);
        f(x, transition[x]);
      }
  }
  // The nodes as the construction traces name the state: "." between nodes, "(" N ":" match
  // ")" around an accepting node, "^" before and "$" after a node carrying the anchor.
  std::string signature() const;
};

struct nfa_index;

// The lexer table block of one set (or of the combined context lexer).
// Rows: row 0 is all zeros, row 1 is the start state; only the start state and states with
// transitions have rows, start first, then by current number. Columns: 0-255 the bytes, 256
// SOL, 257 EOL. An entry t > 0 goes to row t; -k matches token k on this symbol (its last);
// 0 is no transition. regex_lex_state_match[s] is the token matched when the lexer stops in
// row s (0 none); entry 0 is the error token.
struct lexer_table_block {
  int regex_lex_max_states = 0;
  int regex_lex_max_actions = 0;
  int regex_lex_chars = 0;
  int regex_lex_SOL = 0;
  int regex_lex_EOL = 0;
  std::vector<int> regex_lex_state_action;  // regex_lex_max_states x regex_lex_max_actions
  std::vector<int> regex_lex_state_match;   // regex_lex_max_states
  int context_lex_contexts = 0;
  int context_lex_max_states = 0;
  std::vector<int> context_lex_state;

  int action(int row, int symbol) const {
    return regex_lex_state_action[static_cast<std::size_t>(row) * regex_lex_max_actions + symbol];
  }
};

// A read-only view of one lexer table block: max_states rows of 258 entries (row 0 the dummy,
// row 1 the start), and max_states match entries.
struct lexer_block_view {
  int max_states = 0;
  const int* state_action = nullptr;
  const int* state_match = nullptr;
};

// A lexer table block kept by runs, for the many blocks of the context lexers: a row is a list
// of runs, each the first column where a value starts and the value, which holds up to the
// next run's column or the end of the row; columns before a row's first run hold 0, so a row
// of zeros has no runs. Rows of a DFA lexer repeat their entries over long column ranges (a
// class, the other letters of an identifier), so this takes a small part of the full matrix.
struct packed_lexer_block {
  struct run {
    std::uint16_t column = 0;
    int value = 0;
  };
  int max_states = 0;
  std::vector<int> state_match;         // per row
  std::vector<std::uint32_t> row_runs;  // per row and one more: row r's runs are [r, r + 1)
  std::vector<run> runs;

  // The block of a full matrix.
  static packed_lexer_block of(const lexer_block_view& block);
  int action(int row, int column) const;
  // Writes row's 258 entries to out, adding shift to the positive ones.
  void unpack_row(int row, int shift, int* out) const;
};

// Merges equivalent states within list (walk order): one pass; for each state A, every later
// state B with A's match and A's 258 targets becomes A (transitions to B are redirected) and
// leaves the list. Above debug level 3 each removal is traced.
void dfa_remove_duplicates(std::vector<dfa_state*>& list, int debug = 0);

class regex {
 public:
  explicit regex(const regex_options& options = {});
  ~regex();
  regex(const regex&) = delete;
  regex& operator=(const regex&) = delete;

  // Compiles one expression; its entry node, or null on a syntax or class error (then
  // error_code() and error_text() hold the parser's code and message).
  nfa_node* nfa_compile(const std::string& text, int match);
  // nfa_compile, then joins the entry node into the set's combined start. match > 0.
  nfa_node* add_regex(const std::string& text, int match);

  // Subset construction from the combined start; the start state, null for an empty set.
  dfa_state* nfa_to_dfa();
  // Subset construction over the expressions of source (added with add_regex) with the given
  // match numbers, as if this set had compiled only those: the states, their order and the
  // tables are those a set compiling them in any order would build, only the NFA nodes are
  // source's (so source must outlive this set's DFA). False, with nothing built, when some
  // number is not an expression of source or is given twice.
  bool nfa_to_dfa_over(const regex& source, const std::vector<int>& matches);
  // The start of a construction over the expressions with the given match numbers: the
  // positions whose closures it joins (roots) and the nodes it takes as they are (extra).
  // False when some number is not an expression of this set or is given twice.
  bool start_over(const std::vector<int>& matches, std::vector<int>& roots, std::vector<int>& extra) const;
  // What subset construction needs to know of the NFA (made on first use, until it changes).
  nfa_index& index() const;
  // Merges duplicate states and renumbers in walk order; the start state (null without DFA).
  dfa_state* dfa_compress();
  // The same, given the reachable states as reachable_states() lists them now.
  dfa_state* dfa_compress(std::vector<dfa_state*> states);
  // Rebuilds tables() from the DFA; error_token is the match entry of row 0.
  void dfa_stream_format(int error_token);
  // The same block by runs, into out; tables() stays as it is.
  void dfa_stream_packed(int error_token, packed_lexer_block& out);
  // Runs the DFA over a NUL-terminated text with a trace line per step; the match number
  // where the DFA stops, 0 for none, -1 without a DFA.
  int match(const std::string& text);

  // "NDFA:" dump of the whole set (start line, nodes, blank line).
  void print_nfa() const;
  // Prints the nodes reachable from entry that no dump of this set has printed yet.
  void print_nfa_nodes(nfa_node* entry) const;
  // "DFA:" dump from the start state.
  void print_dfa() const;

  // The reachable states, listed before their targets, targets in symbol order.
  std::vector<dfa_state*> reachable_states() const;

  const regex_options& options() const { return options_; }
  void set_options(const regex_options& options) { options_ = options; }

  nfa_node* nfa_start() const { return nfa_start_; }
  dfa_state* dfa_start() const { return dfa_start_; }
  int error_code() const { return error_code_; }
  const std::string& error_text() const { return error_text_; }
  // The expression of a match number: "<no match>" for 0, "" when unknown.
  std::string expression(int match) const;
  const std::map<int, std::string>& expressions() const { return expressions_; }

  const lexer_table_block& tables() const { return tables_; }
  lexer_table_block& tables() { return tables_; }

  // Node storage of the set; the expression compiler allocates through it.
  nfa_node* new_node();

 private:
  friend class dfa_builder;
  dfa_state* new_state();
  // The states with rows, in row order from 1, each with its row set (the others' cleared).
  std::vector<dfa_state*> table_rows();

  regex_options options_;
  std::map<int, std::string> expressions_;
  nfa_node* nfa_start_ = nullptr;
  dfa_state* dfa_start_ = nullptr;
  int error_code_ = 0;
  std::string error_text_;
  lexer_table_block tables_;
  std::vector<std::unique_ptr<nfa_node>> nodes_;
  const std::string* compiling_text_ = nullptr;  // the expression nfa_compile is reading
  std::multimap<int, nfa_node*> entries_;  // the entry of each add_regex by match number
  mutable std::unique_ptr<nfa_index> index_;  // built on demand, dropped when the NFA changes
  std::vector<std::unique_ptr<dfa_state>> states_;  // the first live_states_ are this DFA's;
  std::size_t live_states_ = 0;                     // the others wait to be used again
  mutable int print_pass_ = 1;
};

// The semantic action of the expression parser: builds the NFA fragment of the construct just
// reduced on the shared semantic stack. argv/argt: the production's terminal texts and token
// numbers (argv[argc] is the lookahead's); context: the match number of the expression.
// 0 to go on; 1 with a message in error for an unknown class.
int regex_semantics(int reduction, int argc, const std::string* argv, const int* argt, std::string& error,
                    int context);
