// The dense numbering of an ordered grammar that makes an LR item one 32-bit number: the
// productions of the table in order (after the analysis deleted the useless ones), their
// positions (production, cursor), the tokens of the token table in order, the lookaheads (the
// terminal tokens) and the scopes (the goal, then every left-hand side of a scoped
// production). State construction is built on it, and the direct -l route reads it; neither
// changes it once made.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "automaton/grammar_analysis.h"

struct grammar_numbering {
  // Numbers g afresh (g's tables as they are now).
  void number(const ordered_grammar& g);

  std::uint32_t pos_index(std::uint32_t prod, std::uint32_t cursor) const { return pos_base_[prod] + cursor; }
  // The scope of a left-hand side, the goal's for a token that is no scope.
  std::uint32_t scope_index(const token* t) const;
  // The cursor moved past the NULL tokens from cursor on.
  std::uint32_t skip_nulls(std::uint32_t prod, std::uint32_t cursor) const;
  token* token_of_index(std::uint32_t k) const { return tokens->tokens.get(k); }

  // The grammar's tables and goal; refers.
  token_table* tokens = nullptr;
  production_table* productions = nullptr;
  token* goal = nullptr;

  std::vector<production*> prod_;
  std::vector<std::uint32_t> pos_base_;          // per production: first position index
  // at: the token at the dot, null when completed; at_index its token index
  struct position { std::uint32_t prod; std::uint32_t cursor; token* at; std::uint32_t at_index; };
  std::vector<std::uint32_t> token_la_;          // token index -> lookahead index, ~0 if none
  std::vector<position> pos_;                    // per position index
  std::vector<token*> la_token_;                 // lookahead index -> token
  std::vector<std::uint32_t> la_token_index_;    // lookahead index -> token index
  std::unordered_map<const token*, std::uint32_t> la_index_, scope_index_, token_index_;
  std::vector<token*> scope_token_;
  std::vector<std::vector<std::uint32_t>> prods_of_lhs_;    // token index -> productions (non-terminals only)
  std::vector<std::vector<std::uint32_t>> prods_of_scope_;  // scope index -> scoped productions
  std::vector<std::uint32_t> lhs_of_;                       // production -> token index
  std::vector<std::uint32_t> prod_scope_;                   // production -> scope index, or ~0
  std::uint32_t nla_ = 0, nscopes_ = 1, goal_scope_ = 0;
  bool scoped_ = false;  // some scope has scoped productions (closure phase 2 has work)
};
