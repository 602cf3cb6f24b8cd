// Lexer generation: one DFA over a list of tokens whose match numbers are the token numbers,
// and its lexer table block (build_regex_lexer); the ordinary lexer over all input tokens; one
// lexer per distinct parser-state context and their merge into the combined table set.
//
// Priority: where several tokens match the same text the DFA state keeps the smallest token
// number, so the token numbered first wins; the runtime scanner adds the longest match. A
// token that wins in no DFA state can never be returned: it is eliminated with a warning.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grammar/grammar.h"
#include "regex/lexer_merge.h"
#include "regex/regex.h"

// Compiles every token of tokens, in list order, into lexer (its expression from
// token_expression, its id as match number; the lexer's options set the traces), builds the DFA and the lexer table block with
// error_token in match entry 0, and eliminates the tokens that win nowhere (counting them into
// warnings; quiet keeps their messages back). context_state > 0 is named in the warnings.
// Returns 0, or 1 after printing the compile-error report of the first token that fails.
[[nodiscard]] int build_regex_lexer(const token_refs& tokens, regex& lexer, int error_token,
                                    int& warnings, int context_state = 0, bool quiet = false);

// The lexer table block of a built lexer, or of any block.
lexer_block_view lexer_view(const regex& lexer);
lexer_block_view lexer_view(const lexer_table_block& block);
// The combined block of the context lexers (its full action matrix is made on the first call).
lexer_block_view lexer_view(const context_lexer_tables& tables);

// The automaton's lexers by context key ("ALL_TOKENS" for the ordinary lexer, a state's
// input_signature for the others) and in creation order, each as its table block by runs;
// index 0 is the ordinary lexer, which the registry refers to without owning (the context
// lexers are built over its expressions).
class lexer_registry {
 public:
  static constexpr const char* ordinary_key = "ALL_TOKENS";

  void clear();
  // Registers a lexer under key at the next index and returns that index: a built lexer (not
  // owned; its tables are taken as they are now), or the table block of one.
  int add(const std::string& key, const regex* lexer);
  int add(const std::string& key, packed_lexer_block block);
  // The index registered under key, or -1.
  int index_of(const std::string& key) const;
  int size() const { return static_cast<int>(blocks_.size()); }
  const packed_lexer_block& block(int index) const { return blocks_[static_cast<std::size_t>(index)]; }
  // The first lexer added by reference (the ordinary lexer), or null.
  const regex* ordinary() const { return ordinary_; }
  // The blocks of every lexer, in index order, for the merge; the registry keeps only their
  // row counts.
  std::vector<packed_lexer_block> take_rows();

 private:
  std::map<std::string, int> by_key_;
  std::vector<packed_lexer_block> blocks_;
  const regex* ordinary_ = nullptr;
};

// build_regex_lexer over the input tokens into lexer (given options; no context state); on
// success lexer is registered under "ALL_TOKENS", which must be the registry's first entry.
[[nodiscard]] int build_ordinary_lexer(const token_refs& input_tokens, regex& lexer,
                                       lexer_registry& registry, const regex_options& options,
                                       int error_token, int& warnings, bool quiet = false);

// What the context lexers need of one parser state.
struct lexer_context {
  int state_number = 0;                          // 1..N
  const token_refs* input_tokens = nullptr;      // the state's input tokens, sorted by name
  const std::string* input_signature = nullptr;  // their ids joined by "."
};

// For each state in the order given: no input tokens, no lexer; else the lexer registered
// under its signature, or a new one built with options over its input tokens (the state named
// in the warnings) and registered. Without traces a new lexer is built over the registry's
// ordinary lexer's expressions when it has all the tokens (all such lexers share their node
// sets and transitions when no expression uses SOL: dfa_shared.h), and its DFA is dropped
// once its tables are taken. state_lexer gets one entry per parser state number 0..max (entry
// 0 is 0, the ordinary lexer; -1 where a state has no lexer). A failing build ends the step
// with its result.
[[nodiscard]] int build_context_lexers(const std::vector<lexer_context>& states,
                                       lexer_registry& registry, const regex_options& options,
                                       int error_token, int& warnings,
                                       std::vector<int>& state_lexer);

// build_context_lexers, then merge_context_lexers of the registry into tables (the registry's
// blocks keep only their row counts: the rows are in tables).
[[nodiscard]] int build_context_aware_lexer(const std::vector<lexer_context>& states,
                                            lexer_registry& registry,
                                            const regex_options& options, int error_token,
                                            int& warnings, std::vector<int>& state_lexer,
                                            context_lexer_tables& tables);
