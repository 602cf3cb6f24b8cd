// The parts of lexer generation that work on tokens and flat tables only: the expression of a
// token, the eliminated-token check over a DFA's match lists, and the merge of per-context
// lexer table blocks into one combined block with an entry row per parser state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grammar/grammar.h"
#include "regex/regex.h"

// The expression that a token contributes to its lexer. A plain token's name with a backslash
// before every character outside [0-9A-Za-z_], so that it matches exactly itself; a
// regular-expression token's name without its slashes (a leading and a trailing "/" are
// each removed when present, so "/" gives the empty expression).
std::string plain_token_expression(const std::string& name);
std::string regex_token_expression(const std::string& name);
std::string token_expression(const token& t);

// The name a lexer message shows for a token: name for a regular-expression token,
// printable_name for a plain one.
const std::string& lexer_message_name(const token& t);

// One DFA state as the eliminated-token check sees it: its winning match (the smallest
// number of its match list, 0 for none) and the list itself, ascending.
struct dfa_match_record {
  int match = 0;
  std::vector<int> matches;
};

// Clears active on every token of tokens that is the winning match of no record and counts
// one warning for each, in list order. Unless quiet, prints per eliminated token a line end,
// "warning: token %d: NAME is eliminated by higher priority tokens", with a context state
// above 0 " in the context of state %d", a line end, then for each record (in the given
// order, the DFA's depth-first order) whose match list holds the token "  %5d: NAME" with
// the record's winner. Returns the number of eliminated tokens.
int eliminate_unmatched_tokens(const token_refs& tokens, const std::vector<dfa_match_record>& dfa,
                               int context_state, bool quiet, int& warnings);

constexpr int lexer_columns = regex_symbol_count;  // 256 bytes, then SOL (256) and EOL (257)

// The context-aware lexer: the rows of every lexer in registry order (the ordinary lexer
// first) in one block with context_lex_contexts (lexers merged, the ordinary one included),
// context_lex_max_states (parser states + 1) and context_lex_state (start row per parser
// state, 0 for none, entry 0 = 1); besides, each state's start offset into the action matrix.
// The rows are kept by runs, in the lexers' own blocks until the rows are first asked for (an
// output reads them; the summary needs only the counts); the full action matrix is made when
// first asked for (an output writes it), and kept.
struct context_lexer_tables {
  int context_lex_contexts = 0;
  int context_lex_max_states = 0;
  std::vector<int> context_lex_state;
  std::vector<int> context_lex_offset;  // start row x 258 per parser state (0 none)
  int ordinary_states = 0;              // rows of the ordinary lexer (for the summary)

  int regex_lex_max_states() const { return max_states_; }
  const std::vector<int>& regex_lex_state_match() const { return rows().state_match; }
  int action(int row, int column) const { return rows().action(row, column); }
  // The action matrix: regex_lex_max_states() rows of 258 entries.
  const std::vector<int>& regex_lex_state_action() const;

 private:
  friend void merge_owned_context_lexers(std::vector<packed_lexer_block> lexers,
                                         const std::vector<int>& state_lexer, int error_token,
                                         context_lexer_tables& out);
  // The combined rows, joined from the lexers' blocks on the first call.
  const packed_lexer_block& rows() const;

  int max_states_ = 0;
  int error_token_ = 0;
  mutable std::vector<packed_lexer_block> lexers_;  // until the rows are joined
  mutable packed_lexer_block rows_;
  mutable bool joined_ = false;
  mutable std::vector<int> matrix_;
  mutable bool matrix_made_ = false;
};

// Merges lexers (registry order, the ordinary lexer first) into out, replacing what it held.
// Lexer i's real rows follow those of lexer i-1: row r becomes r + o(i), with o(0) = 0 and
// o(i+1) = o(i) + rows(i) - 1; positive action entries are shifted alike, 0 and negative ones
// are kept. state_lexer has one entry per parser state 0..N: the index of that state's lexer
// in lexers, or -1 for a state that accepts no input token (its entry point is 0); entry 0
// is ignored (parser state 0 starts the ordinary lexer). A lexer without rows (built over no
// tokens) is no entry point either.
void merge_context_lexers(const std::vector<const packed_lexer_block*>& lexers,
                          const std::vector<int>& state_lexer, int error_token,
                          context_lexer_tables& out);
// The same, taking the blocks over.
void merge_owned_context_lexers(std::vector<packed_lexer_block> lexers,
                                const std::vector<int>& state_lexer, int error_token,
                                context_lexer_tables& out);
