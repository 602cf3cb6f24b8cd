/*
 * Turns the token and production tables into dense indices, with lists of productions per
 * left-hand side and per scope. One call to number() fills everything in dependent order: tokens
 * first, because positions and left-hand sides look up their token index, then productions with
 * their positions, then scopes, then the lists. The indices hold only while the tables stay as
 * they were, so a changed table needs a new call.
 */
#include "automaton/grammar_numbering.h"

void grammar_numbering::number(const ordered_grammar& g) {
  tokens = g.tokens;
  productions = g.productions;
  goal = g.goal;
  prod_.clear();
  pos_base_.clear();
  pos_.clear();
  la_token_.clear();
  la_token_index_.clear();
  la_index_.clear();
  scope_index_.clear();
  token_index_.clear();
  scope_token_.clear();
  token_la_.clear();
  for (token* t : tokens->tokens) {
    token_index_.emplace(t, static_cast<std::uint32_t>(token_index_.size()));
    // Terminals are counted separately: for terminal, non-terminal, terminal, token_la_ holds 0,
    // ~0, 1 and la_token_index_ holds 0, 2.
    token_la_.push_back(t->terminal ? static_cast<std::uint32_t>(la_token_.size()) : ~0u);
    if (t->terminal) {
      la_token_index_.push_back(static_cast<std::uint32_t>(token_index_.size() - 1));
      la_index_.emplace(t, static_cast<std::uint32_t>(la_token_.size()));
      la_token_.push_back(t);
    }
  }
  for (production* p : productions->productions) {
    const std::uint32_t k = static_cast<std::uint32_t>(prod_.size());
    prod_.push_back(p);
    pos_base_.push_back(static_cast<std::uint32_t>(pos_.size()));
    // The bound is inclusive, as the completed item needs a position too: productions of 2 and 0
    // tokens take positions 0 to 2 and 3.
    for (std::uint32_t c = 0; c <= p->tokens.count(); ++c)
      pos_.push_back(position{k, c, c < p->tokens.count() ? p->tokens.get(c) : nullptr,
                              c < p->tokens.count() ? token_index_.at(p->tokens.get(c)) : ~0u});
  }
  scope_token_.push_back(goal);
  scope_index_.emplace(goal, 0);
  goal_scope_ = 0;
  // emplace refuses a left-hand side already present, so the goal keeps index 0 and repeated
  // scoped productions share one index.
  for (production* p : prod_)
    if (p->has_scope && scope_index_.emplace(p->lhs(), static_cast<std::uint32_t>(scope_token_.size())).second)
      scope_token_.push_back(p->lhs());
  nla_ = static_cast<std::uint32_t>(la_token_.size());
  nscopes_ = static_cast<std::uint32_t>(scope_token_.size());

  prods_of_lhs_.assign(token_index_.size(), {});
  prods_of_scope_.assign(nscopes_, {});
  lhs_of_.clear();
  prod_scope_.clear();
  for (std::uint32_t k = 0; k < prod_.size(); ++k) {
    production* p = prod_[k];
    lhs_of_.push_back(token_index_.at(p->lhs()));
    prods_of_lhs_[lhs_of_.back()].push_back(k);
    prod_scope_.push_back(p->has_scope ? scope_index_.at(p->lhs()) : ~0u);
    if (p->has_scope) {
      // A scope that got no index above is skipped, and its production enters no scope list.
      auto s = scope_index_.find(p->scope);
      if (s != scope_index_.end()) prods_of_scope_[s->second].push_back(k);
    }
  }

  // only non-terminals are closed over (the closure reads no terminal's list)
  for (std::uint32_t k = 0; k < prods_of_lhs_.size(); ++k)
    if (tokens->tokens.get(k)->terminal) prods_of_lhs_[k].clear();
  scoped_ = false;
  for (const auto& ps : prods_of_scope_) scoped_ = scoped_ || !ps.empty();
}

std::uint32_t grammar_numbering::scope_index(const token* t) const {
  auto s = scope_index_.find(t);
  return s == scope_index_.end() ? goal_scope_ : s->second;
}

std::uint32_t grammar_numbering::skip_nulls(std::uint32_t prod, std::uint32_t cursor) const {
  const production* p = prod_[prod];
  while (cursor < p->tokens.count() && p->tokens.get(cursor) == tokens->null) ++cursor;
  return cursor;
}
