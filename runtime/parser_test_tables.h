// Hand-made table sets for the runtime parser's tests: a lexer table builder, a small
// expression grammar with a discarded comment production, and a list grammar.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "runtime/parser.h"

// Token numbers shared by the fixtures: the six standard tokens start at 0.
enum test_tokens { T_UNKNOWN = 0, T_ERROR = 1, T_EOS = 2, T_ANY = 3, T_NULL = 4, T_START = 5 };

// A lexer table block being written row by row; row 0 stays the dummy.
struct lexer_block {
  int rows;
  std::vector<int> action;
  std::vector<int> match;

  explicit lexer_block(int real_rows)
      : rows(real_rows + 1), action(static_cast<std::size_t>(rows) * 258, 0),
        match(static_cast<std::size_t>(rows), 0) {
    match[0] = T_ERROR;
  }
  int& at(int row, int column) { return action[static_cast<std::size_t>(row) * 258 + column]; }
  lexer_block& on(int row, const std::string& chars, int target) {
    for (const char ch : chars) at(row, static_cast<unsigned char>(ch)) = target;
    return *this;
  }
  lexer_block& on_range(int row, char lo, char hi, int target) {
    for (int ch = static_cast<unsigned char>(lo); ch <= static_cast<unsigned char>(hi); ++ch)
      at(row, ch) = target;
    return *this;
  }
  lexer_block& on_sol(int row, int target) {
    at(row, 256) = target;
    return *this;
  }
  lexer_block& on_eol(int row, int target) {
    at(row, 257) = target;
    return *this;
  }
  lexer_block& matches(int row, int token) {
    match[static_cast<std::size_t>(row)] = token;
    return *this;
  }
};

// Names by token number; the six standard names come first.
inline std::vector<std::string> with_standard_names(const std::vector<std::string>& names) {
  std::vector<std::string> all = {"UNKNOWN", "ERROR", "EOS", "ANY", "NULL", "START"};
  all.insert(all.end(), names.begin(), names.end());
  return all;
}

// A loaded table set holding only a lexer and the token names, as the lexer test mode uses.
inline parser_tables lexer_tables(const lexer_block& lexer, const std::vector<std::string>& names,
                                  std::vector<std::string> friendly = {}) {
  parser_tables t;
  parser_table_storage& storage = t.owned_storage();
  const std::vector<std::string> all = with_standard_names(names);
  std::vector<std::string> shown = friendly.empty() ? all : with_standard_names(friendly);
  t.max_tokens = static_cast<int>(all.size());
  t.standard_token_error = T_ERROR;
  t.standard_token_eos = T_EOS;
  t.standard_token_any = T_ANY;
  t.standard_token_goal = -1;
  t.max_string_tokens = t.max_regex_tokens = static_cast<int>(all.size());
  t.string_tokens = storage.keep_texts(all);
  t.regex_tokens = storage.keep_texts(shown);
  t.regex_lex_max_states = lexer.rows;
  t.regex_lex_max_actions = 258;
  t.regex_lex_chars = 256;
  t.regex_lex_SOL = 256;
  t.regex_lex_EOL = 257;
  t.regex_lex_state_action = storage.keep(lexer.action);
  t.regex_lex_state_match = storage.keep(lexer.match);
  t.context_lex_contexts = 0;
  t.context_lex_max_states = 0;
  return t;
}

// Adds the parser sections: runs is one vector of {token, action} pairs per state 1..N
// (state 0's run and every terminator are added here).
inline void add_transitions(parser_tables& t, const std::vector<std::vector<std::pair<int, int>>>& runs,
                            const std::vector<reduction>& reductions,
                            const std::vector<std::string>& productions, int goal) {
  parser_table_storage& storage = t.owned_storage();
  std::vector<int> tokens = {T_UNKNOWN}, actions = {0}, index = {0};
  for (const auto& run : runs) {
    index.push_back(static_cast<int>(tokens.size()));
    for (const auto& entry : run) {
      tokens.push_back(entry.first);
      actions.push_back(entry.second);
    }
    tokens.push_back(T_UNKNOWN);
    actions.push_back(0);
  }
  index.push_back(static_cast<int>(tokens.size()));
  t.max_transition_tokens = t.max_transition_actions = static_cast<int>(tokens.size());
  t.max_transition_state_index = static_cast<int>(index.size());
  t.transition_tokens = storage.keep(tokens);
  t.transition_actions = storage.keep(actions);
  t.transition_state_index = storage.keep(index);
  t.max_reductions = static_cast<int>(reductions.size());
  t.max_reduction_terminals = 0;
  for (const reduction& r : reductions)
    if (r.terminals > t.max_reduction_terminals) t.max_reduction_terminals = r.terminals;
  t.reductions = storage.keep(reductions);
  t.max_productions = static_cast<int>(productions.size());
  t.productions = storage.keep_texts(productions);
  t.standard_token_goal = goal;
}

// The expression grammar:
//   1 goal ::= expr          2 expr ::= expr + term     3 expr ::= term
//   4 term ::= /[0-9]+/      5 term ::= ( expr )        6 comment ::= /#[a-z]*/  (discarded)
// A comment may stand at the start and after "+". States 8 and 10 reduce on ANY.
enum expr_tokens { E_GOAL = 6, E_EXPR, E_PLUS, E_TERM, E_NUM, E_OPEN, E_CLOSE, E_COMMENT_TEXT, E_COMMENT };

inline parser_tables expression_tables() {
  lexer_block lexer(3);
  lexer.on(1, "+", -E_PLUS).on(1, "(", -E_OPEN).on(1, ")", -E_CLOSE).on_range(1, '0', '9', 2)
      .on(1, "#", 3);
  lexer.on_range(2, '0', '9', 2).matches(2, E_NUM);
  lexer.on_range(3, 'a', 'z', 3).matches(3, E_COMMENT_TEXT);
  const std::vector<std::string> names = {"goal", "expr", "+", "term", "/[0-9]+/",
                                          "(",    ")",    "/#[a-z]*/", "comment"};
  std::vector<std::string> friendly = names;
  friendly[E_NUM - 6] = "/number/";
  parser_tables t = lexer_tables(lexer, names, friendly);
  add_transitions(
      t,
      {
          {{E_EXPR, 2}, {E_TERM, 3}, {E_NUM, 4}, {E_OPEN, 5}, {E_COMMENT_TEXT, 10}},  // 1
          {{T_EOS, -1}, {E_PLUS, 6}},                                                 // 2
          {{T_EOS, -3}, {E_PLUS, -3}, {E_CLOSE, -3}},                                 // 3
          {{T_EOS, -4}, {E_PLUS, -4}, {E_CLOSE, -4}},                                 // 4
          {{E_EXPR, 7}, {E_TERM, 3}, {E_NUM, 4}, {E_OPEN, 5}},                        // 5
          {{E_TERM, 8}, {E_NUM, 4}, {E_OPEN, 5}, {E_COMMENT_TEXT, 10}},               // 6
          {{E_PLUS, 6}, {E_CLOSE, 9}},                                                // 7
          {{T_ANY, -2}},                                                              // 8
          {{T_EOS, -5}, {E_PLUS, -5}, {E_CLOSE, -5}},                                 // 9
          {{T_ANY, -6}},                                                              // 10
      },
      {{T_UNKNOWN, 0, 0}, {E_GOAL, 1, 0}, {E_EXPR, 3, 1}, {E_EXPR, 1, 0}, {E_TERM, 1, 1},
       {E_TERM, 3, 2}, {-E_COMMENT, 1, 1}},
      {"", "goal ::= expr", "expr ::= expr + term", "expr ::= term", "term ::= /[0-9]+/",
       "term ::= ( expr )", "comment ::= /#[a-z]*/"},
      E_GOAL);
  return t;
}

// The list grammar, with an empty production:
//   1 goal ::= list          2 list ::= list /[a-c]/    3 list ::= NULL
enum list_tokens { L_GOAL = 6, L_LIST, L_ITEM };

inline parser_tables list_tables() {
  lexer_block lexer(1);
  lexer.on_range(1, 'a', 'c', -L_ITEM);
  parser_tables t = lexer_tables(lexer, {"goal", "list", "/[a-c]/"});
  add_transitions(t,
                  {
                      {{T_EOS, -3}, {L_LIST, 2}, {L_ITEM, -3}},  // 1
                      {{T_EOS, -1}, {L_ITEM, 3}},                // 2
                      {{T_ANY, -2}},                             // 3
                  },
                  {{T_UNKNOWN, 0, 0}, {L_GOAL, 1, 0}, {L_LIST, 2, 1}, {L_LIST, 0, 0}},
                  {"", "goal ::= list", "list ::= list /[a-c]/", "list ::= NULL"}, L_GOAL);
  return t;
}
