// The parser table set: the flat tables that every output form carries and every loader reads
// back, held as counts and arrays under their table names. The parser class derives from it.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
// The walks that derive the rows from an LR automaton live with the output side, not here.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Entry p of the reductions table describes production p.
struct reduction {
  int token;      // left-hand-side token; negated when the production is discarded (scoped)
  int states;     // states popped: right-hand symbols, the empty symbol NULL not counted
  int terminals;  // right-hand terminals handed to the semantic function (argc)
};

// One input token: its printable name and number. The closing record is {nullptr, 0}.
struct token_text {
  const char* text;
  int token;
};

// Arrays that a loader allocated for a table set. Every keep function stores its argument and
// returns a pointer that stays valid as long as the storage lives; nothing is ever moved.
class parser_table_storage {
 public:
  template <class T>
  const T* keep(std::vector<T> values) {
    auto held = std::make_shared<std::vector<T>>(std::move(values));
    arrays_.push_back(held);
    return held->data();
  }
  const char* keep_text(std::string text) {
    texts_.push_back(std::move(text));
    return texts_.back().c_str();
  }
  // An array of kept copies of the texts.
  const char* const* keep_texts(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const std::string& text : texts) pointers.push_back(keep_text(text));
    return keep(std::move(pointers));
  }

 private:
  std::vector<std::shared_ptr<void>> arrays_;
  std::deque<std::string> texts_;
};

// The twelve sections, in table order. Every count is -1 and every array null until the set is
// linked or loaded. Lengths named longest_* include one for a terminating NUL.
//
// A linked set points at arrays compiled into the program and its storage is null. A loaded set
// keeps every array it allocated in one storage object (shared by copies of the set, freed with
// the last of them).
struct parser_tables {
  // 1. Tokens. The standard numbers are those of the STANDARD_TOKEN_ defines.
  int max_tokens = -1;
  int longest_token_name = -1;
  int max_standard_tokens = -1;
  int longest_standard_token_name = -1;
  int standard_token_error = -1;
  int standard_token_goal = -1;
  int standard_token_eos = -1;
  int standard_token_any = -1;
  // The token shifted to recover from a syntax error (STANDARD_TOKEN_RECOVER), -1 for none:
  // then a syntax error ends the parse.
  int standard_token_recover = -1;

  // 2, 3, 4. Transitions: one run per parser state 0..N in state order, each run the state's
  // actions in ascending token order closed by the terminator {UNKNOWN, 0}; state s's run is
  // transition_state_index[s] .. transition_state_index[s + 1] - 1 (N + 2 index entries, the
  // last one max_transition_tokens). Action a > 0 shifts or goes to state a, a < 0 reduces by
  // production -a, 0 is an error. A run that starts with ANY reduces on every token.
  int max_transition_tokens = -1;
  const int* transition_tokens = nullptr;
  int max_transition_actions = -1;
  const int* transition_actions = nullptr;
  int max_transition_state_index = -1;
  const int* transition_state_index = nullptr;

  // 5. Reductions, indexed by production number; unused numbers (and 0) are {UNKNOWN, 0, 0}.
  int max_reductions = -1;
  int max_reduction_terminals = -1;
  const reduction* reductions = nullptr;

  // 6, 7. Token names by token number ("" for a number without a token): string_tokens holds
  // the name as written (a regular expression with its slashes), regex_tokens the printable
  // (friendly) name that messages show.
  int max_string_tokens = -1;
  int longest_string_token = -1;
  const char* const* string_tokens = nullptr;
  int max_regex_tokens = -1;
  int longest_regex_token = -1;
  const char* const* regex_tokens = nullptr;

  // 8. Input tokens sorted by name, then the closing record (counted in max_input_tokens).
  int max_input_tokens = -1;
  int longest_input_token_text = -1;
  int longest_input_token_name = -1;
  const token_text* input_tokens = nullptr;

  // 9. Production texts by production number ("" at 0 and at unused numbers).
  int max_productions = -1;
  int longest_production = -1;
  const char* const* productions = nullptr;

  // 10, 11. Lexer: regex_lex_max_states rows of regex_lex_max_actions (258) entries, columns
  // 0-255 the bytes, regex_lex_SOL (256) and regex_lex_EOL (257). Entry t > 0 goes to row t,
  // -k matches token k on this symbol, 0 is no transition. Row 0 is a dummy, row 1 the start;
  // regex_lex_state_match[s] is the token matched when scanning stops in row s (0 = none,
  // entry 0 = ERROR).
  int regex_lex_max_states = -1;
  int regex_lex_max_actions = -1;
  int regex_lex_chars = -1;
  int regex_lex_SOL = -1;
  int regex_lex_EOL = -1;
  const int* regex_lex_state_action = nullptr;
  const int* regex_lex_state_match = nullptr;

  // 12. Context lexer entry points: the lexer row to start in for each parser state 0..N
  // (0 = the state accepts no input). Used only when context_lex_contexts > 0.
  int context_lex_contexts = -1;
  int context_lex_max_states = -1;
  const int* context_lex_state = nullptr;

  std::shared_ptr<parser_table_storage> storage;  // null for a linked set

  // The storage of a loaded set, created on first use.
  parser_table_storage& owned_storage() {
    if (!storage) storage = std::make_shared<parser_table_storage>();
    return *storage;
  }
};

// Copies the tables that a program compiles in (variables named after the tables, and the
// STANDARD_TOKEN_ defines) into the parser_tables t. Use it where those names are visible and
// no parser member hides them: in a free function after the tables block of a generated
// program, or inside the namespace that holds a built-in table set.
#define PARSER_TABLES_FROM_GLOBALS(t)                                                  \
  do {                                                                                 \
    PARSER_TABLES_FROM_GLOBALS_WITHOUT_LEXER(t);                                       \
    (t).max_regex_tokens = max_regex_tokens;                                           \
    (t).longest_regex_token = longest_regex_token;                                     \
    (t).regex_tokens = regex_tokens;                                                   \
    (t).regex_lex_max_states = regex_lex_max_states;                                   \
    (t).regex_lex_max_actions = regex_lex_max_actions;                                 \
    (t).regex_lex_chars = regex_lex_chars;                                             \
    (t).regex_lex_SOL = regex_lex_SOL;                                                 \
    (t).regex_lex_EOL = regex_lex_EOL;                                                 \
    (t).regex_lex_state_action = regex_lex_state_action;                               \
    (t).regex_lex_state_match = regex_lex_state_match;                                 \
    (t).context_lex_contexts = context_lex_contexts;                                   \
    (t).context_lex_max_states = context_lex_max_states;                               \
    (t).context_lex_state = context_lex_state;                                         \
  } while (0)

// The same for a table set without the regex_tokens and lexer tables (a parser that reads
// characters as tokens); those keep their defaults.
#define PARSER_TABLES_FROM_GLOBALS_WITHOUT_LEXER(t)                                    \
  do {                                                                                 \
    (t).max_tokens = max_tokens;                                                       \
    (t).longest_token_name = longest_token_name;                                       \
    (t).max_standard_tokens = max_standard_tokens;                                     \
    (t).longest_standard_token_name = longest_standard_token_name;                     \
    (t).standard_token_error = STANDARD_TOKEN_ERROR;                                   \
    (t).standard_token_goal = STANDARD_TOKEN_GOAL;                                     \
    (t).standard_token_eos = STANDARD_TOKEN_EOS;                                       \
    (t).standard_token_any = STANDARD_TOKEN_ANY;                                       \
    (t).max_transition_tokens = max_transition_tokens;                                 \
    (t).transition_tokens = transition_tokens;                                         \
    (t).max_transition_actions = max_transition_actions;                               \
    (t).transition_actions = transition_actions;                                       \
    (t).max_transition_state_index = max_transition_state_index;                       \
    (t).transition_state_index = transition_state_index;                               \
    (t).max_reductions = max_reductions;                                               \
    (t).max_reduction_terminals = max_reduction_terminals;                             \
    (t).reductions = reductions;                                                       \
    (t).max_string_tokens = max_string_tokens;                                         \
    (t).longest_string_token = longest_string_token;                                   \
    (t).string_tokens = string_tokens;                                                 \
    (t).max_input_tokens = max_input_tokens;                                           \
    (t).longest_input_token_text = longest_input_token_text;                           \
    (t).longest_input_token_name = longest_input_token_name;                           \
    (t).input_tokens = input_tokens;                                                   \
    (t).max_productions = max_productions;                                             \
    (t).longest_production = longest_production;                                       \
    (t).productions = productions;                                                     \
  } while (0)
