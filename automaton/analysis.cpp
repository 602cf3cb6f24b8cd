// Grammar analysis (terminals, nullable tokens, kinds, reachability, termination, the goal),
// scoped productions, the token lists and the bottom-up production order: everything
// automaton::build does before the first state exists.
#include <cstddef>
#include <deque>
#include <unordered_set>

#include "automaton/automaton.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

// Kind folding: row = the left-hand side's kind, column = the right-hand token's kind.
constexpr std::uint32_t kind_fold[6][6] = {
    {0, 1, 2, 3, 4, 5}, {1, 1, 3, 3, 4, 4}, {2, 3, 5, 5, 5, 5},
    {3, 3, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4}, {5, 4, 5, 5, 5, 5},
};

std::uint32_t fold(std::uint32_t lhs, std::uint32_t rhs) {
  if (lhs > 5 || rhs > 5) return lhs;
  return kind_fold[lhs][rhs];
}

// A work list that keeps insertion order and answers membership.
class token_queue {
 public:
  bool contains(const token* t) const { return members_.count(t) != 0; }
  void push(token* t) {
    if (members_.insert(t).second) order_.push_back(t);
  }
  bool empty() const { return order_.empty(); }
  token* pop() {
    token* t = order_.front();
    order_.pop_front();
    members_.erase(t);
    return t;
  }

 private:
  std::deque<token*> order_;
  std::unordered_set<const token*> members_;
};

}  // namespace

int automaton::analyse(token_table* token_tab, production_table* production_tab, code_block_list* blocks,
                       const trace_options& trace) {
  trace_ = trace;
  if (!token_tab) throw_exception("token_table is NULL");
  if (!production_tab) throw_exception("production_table is NULL");
  tokens = token_tab;
  productions = production_tab;
  code_blocks = blocks;
  print("%s: checking productions\n", app.name);

  const auto& prods = productions->productions;
  // Terminals: every left-hand side is a non-terminal.
  for (production* p : prods) p->lhs()->terminal = 0;

  // Nullable tokens, in whole passes until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (production* p : prods) {
      if (p->lhs()->nullable) continue;
      bool all = true;
      for (std::uint32_t i = 0; all && i < p->rhs_count(); ++i) all = p->rhs(i)->nullable != 0;
      if (all) {
        p->lhs()->nullable = 1;
        changed = true;
      }
    }
  }

  // Kinds.
  for (production* p : prods)
    for (std::uint32_t i = 0; i < p->rhs_count(); ++i) p->rhs(i)->kind = 1;
  for (production* p : prods) p->lhs()->kind = 2;
  for (bool changed = true; changed;) {
    changed = false;
    for (production* p : prods) {
      if (p->rhs_count() == 0) continue;
      token* left = p->lhs();
      const std::uint32_t before = left->kind;
      for (std::uint32_t i = 0; i < p->rhs_count(); ++i) left->kind = fold(left->kind, p->rhs(i)->kind);
      if (left->kind != before) changed = true;
    }
  }

  build_production_scope();

  // Reachability from the first production's left-hand side; a scoped production is
  // reachable with its scope.
  if (!prods.empty()) {
    token* c = prods.get(0)->lhs();
    token_queue work;
    for (;;) {
      for (production* p : prods) {
        if (p->reachable) continue;
        if (p->lhs() != c && !(p->has_scope && p->scope == c)) continue;
        p->reachable = 1;
        for (token* t : p->tokens)
          if (!t->terminal && t != c && !work.contains(t)) work.push(t);
      }
      if (work.empty()) break;
      c = work.pop();
    }
  }
  for (production* p : prods) {
    if (p->reachable) continue;
    print("%s: line %d: Warning: Production not used: %s\n", app.name, static_cast<int>(p->line),
          production_text(*p).c_str());
    ++warnings;
  }

  // Termination: a production terminates once every non-terminal occurrence on its
  // right-hand side is known to terminate.
  {
    token_queue work;
    std::unordered_set<const token*> taken;
    auto push = [&](token* t) {
      if (!taken.count(t)) work.push(t);
    };
    for (production* p : prods) {
      std::int32_t pending = 0;
      for (std::uint32_t i = 0; i < p->rhs_count(); ++i)
        if (!p->rhs(i)->terminal) ++pending;
      p->terminating = pending;
      if (pending == 0) push(p->lhs());
    }
    while (!work.empty()) {
      token* c = work.pop();
      taken.insert(c);
      for (production* p : prods) {
        for (std::uint32_t i = 0; i < p->rhs_count() && p->terminating > 0; ++i) {
          if (p->rhs(i) != c) continue;
          if (--p->terminating == 0) {
            p->terminating = -1;
            push(p->lhs());
          }
        }
      }
    }
  }
  for (production* p : prods) {
    if (p->terminating > 0) {
      print("%s: line %d: Warning: Non-terminating production: %s\n", app.name, static_cast<int>(p->line),
            production_text(*p).c_str());
      ++warnings;
      p->terminating = 0;
    } else {
      p->terminating = 1;
    }
  }

  for (std::size_t i = productions->productions.count(); i-- > 0;) {
    production* p = productions->productions.get(static_cast<long long>(i));
    if (!p->reachable || !p->terminating) productions->productions.remove_at(i);
  }
  if (prods.empty()) {
    print("%s: Error: No useful productions\n", app.name);
    ++errors;
    return 3;
  }

  goal = nullptr;
  for (production* p : prods)
    if (p->lhs()->goal) {
      goal = p->lhs();
      break;
    }
  tokens->goal = goal;
  if (!goal) {
    print("%s: Error: goal not found or it was dependent on useless productions\n", app.name);
    ++errors;
    return 4;
  }
  return 0;
}

void automaton::order(const trace_options& trace) {
  trace_ = trace;
  print("%s: building automation\n", app.name);
  build_token_lists(*tokens, all_tokens, input_token_list);
  build_sorted_production_lists();
}

int automaton::build(token_table* token_tab, production_table* production_tab, code_block_list* blocks,
                     const trace_options& trace) {
  const int analysed = analyse(token_tab, production_tab, blocks, trace);
  if (analysed != 0) return analysed;
  order(trace);
  build_states(trace);
  return 0;
}

void automaton::build_production_scope() {
  for (production* p : productions->productions) {
    const std::string& name = p->lhs()->name;
    if (name.size() < 2) continue;
    std::size_t split = std::string::npos;
    for (std::size_t i = name.size() - 1; i-- > 0;)
      if (name[i] == ':' && name[i + 1] == ':') {
        split = i;
        break;
      }
    if (split == std::string::npos) continue;
    const std::string scope_name = name.substr(0, split);
    token* found = nullptr;
    for (token* t : tokens->tokens)
      if (t->name == scope_name) {
        found = t;
        break;
      }
    if (found) {
      p->scope = found;
      p->has_scope = 1;
      ++scope_counter;
      if (trace_.debug)
        print("%s: adding scope %s to production: %s\n", "automaton::build_production_scope", scope_name.c_str(),
              production_text(*p).c_str());
    } else {
      print("%s: line %d: Warning: Scope %s not found for: %s\n", app.name, static_cast<int>(p->line),
            scope_name.c_str(), production_text(*p).c_str());
      ++warnings;
    }
  }
}

void build_token_lists(const token_table& tokens, token_refs& all_tokens, token_refs& input_tokens) {
  all_tokens.clear();
  input_tokens.clear();
  for (token* t : tokens.tokens) {
    all_tokens.append(t);
    if (t->terminal && t->real) input_tokens.append(t);
  }
  all_tokens.sort([](const token* a, const token* b) { return a->id < b->id; });
  input_tokens.sort([](const token* a, const token* b) { return a->name < b->name; });
}

void automaton::build_sorted_production_lists() {
  sorted_productions.clear();
  ordered_productions.clear();
  // Descending, with the predicate that holds for equal keys. Every key is still 0 here, and
  // the sort turns a run of equal keys around; the reversed table is that result without the
  // sort's quadratic walk over equal keys.
  bool all_equal = true;
  for (production* p : productions->productions)
    all_equal = all_equal && p->last_reduce_state == productions->productions.get(0)->last_reduce_state;
  if (all_equal) {
    for (std::size_t i = productions->productions.count(); i-- > 0;)
      sorted_productions.append(productions->productions.get(static_cast<long long>(i)));
  } else {
    for (production* p : productions->productions) sorted_productions.append(p);
    sorted_productions.sort(
        [](const production* a, const production* b) { return a->last_reduce_state >= b->last_reduce_state; });
  }

  std::vector<token*> lhs_list;
  std::unordered_map<const token*, std::vector<production*>> of_lhs;  // in sorted order
  for (production* p : productions->productions) {
    if (!of_lhs.count(p->lhs())) lhs_list.push_back(p->lhs());
    of_lhs[p->lhs()];
  }
  for (production* p : sorted_productions) of_lhs[p->lhs()].push_back(p);

  for (token* t : tokens->tokens) t->order_state = (t->terminal && t->real) ? 1 : 0;
  tokens->null->order_state = 1;

  auto take = [&](token* t) {
    for (production* p : of_lhs[t]) ordered_productions.append(p);
    t->order_state = 3;
  };
  for (;;) {
    bool appended = false;
    for (token* t : lhs_list) {
      if (t->order_state == 3) continue;
      t->order_state = 1;
      for (production* p : of_lhs[t]) {
        for (std::uint32_t i = 0; i < p->rhs_count() && t->order_state; ++i)
          if (p->rhs(i)->order_state == 0) t->order_state = 0;
        if (!t->order_state) break;
      }
      if (t->order_state == 1) {
        take(t);
        appended = true;
      }
    }
    if (appended) continue;
    production* breaker = nullptr;
    for (production* p : sorted_productions)
      if (p->lhs()->order_state != 3) {
        breaker = p;
        break;
      }
    if (!breaker) break;
    if (trace_.debug)
      print("%s: breaking cycle using: prod = %s\n", "automaton::build_sorted_production_lists",
            production_text(*breaker).c_str());
    take(breaker->lhs());
  }
  if (trace_.debug)
    for (production* p : ordered_productions)
      print("%s: prod = %s\n", "automaton::build_sorted_production_lists", production_text(*p).c_str());
}
