// Grammar analysis (terminals, nullable tokens, kinds, reachability, termination, the goal),
// scoped productions, the token lists and the bottom-up production order: everything
// the compile run does before the first state exists.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "automaton/grammar_analysis.h"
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

void build_production_scope(analysed_grammar& g, const trace_options& trace);
void build_sorted_production_lists(ordered_grammar& g, const trace_options& trace);

// Grammar analysis with the scopes: the status of analysed_grammar.
int analyse_tables(analysed_grammar& g, token_table* token_tab, production_table* production_tab,
                   code_block_list* blocks, const trace_options& trace) {
  if (!token_tab) throw_exception("token_table is NULL");
  if (!production_tab) throw_exception("production_table is NULL");
  g.tokens = token_tab;
  g.productions = production_tab;
  g.code_blocks = blocks;
  print("%s: checking productions\n", app.name);

  const auto& prods = g.productions->productions;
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

  build_production_scope(g, trace);

  // Reachability from the first production's left-hand side; a scoped production is
  // reachable with its scope.
  if (!prods.empty()) {
    // The productions of each left-hand side or scope, in production order, so that each
    // token taken from the work list visits its own productions only.
    std::unordered_map<const token*, std::vector<production*>> reached_by;
    for (production* p : prods) {
      reached_by[p->lhs()].push_back(p);
      if (p->has_scope && p->scope != p->lhs()) reached_by[p->scope].push_back(p);
    }
    token* c = prods.get(0)->lhs();
    token_queue work;
    for (;;) {
      for (production* p : reached_by[c]) {
        if (p->reachable) continue;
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
    ++g.warnings;
  }

  // Termination: a production terminates once every non-terminal occurrence on its
  // right-hand side is known to terminate.
  {
    token_queue work;
    std::unordered_set<const token*> taken;
    auto push = [&](token* t) {
      if (!taken.count(t)) work.push(t);
    };
    // Each non-terminal's occurrences, one entry per occurrence, in production order.
    std::unordered_map<const token*, std::vector<production*>> occurrences;
    for (production* p : prods) {
      std::int32_t pending = 0;
      for (std::uint32_t i = 0; i < p->rhs_count(); ++i)
        if (!p->rhs(i)->terminal) {
          ++pending;
          occurrences[p->rhs(i)].push_back(p);
        }
      p->terminating = pending;
      if (pending == 0) push(p->lhs());
    }
    while (!work.empty()) {
      token* c = work.pop();
      taken.insert(c);
      for (production* p : occurrences[c]) {
        if (p->terminating > 0 && --p->terminating == 0) {
          p->terminating = -1;
          push(p->lhs());
        }
      }
    }
  }
  for (production* p : prods) {
    if (p->terminating > 0) {
      print("%s: line %d: Warning: Non-terminating production: %s\n", app.name, static_cast<int>(p->line),
            production_text(*p).c_str());
      ++g.warnings;
      p->terminating = 0;
    } else {
      p->terminating = 1;
    }
  }

  for (std::size_t i = g.productions->productions.count(); i-- > 0;) {
    production* p = g.productions->productions.get(static_cast<long long>(i));
    if (!p->reachable || !p->terminating) g.productions->productions.remove_at(i);
  }
  if (prods.empty()) {
    print("%s: Error: No useful productions\n", app.name);
    ++g.errors;
    return 3;
  }

  g.goal = nullptr;
  for (production* p : prods)
    if (p->lhs()->goal) {
      g.goal = p->lhs();
      break;
    }
  g.tokens->goal = g.goal;
  if (!g.goal) {
    print("%s: Error: goal not found or it was dependent on useless productions\n", app.name);
    ++g.errors;
    return 4;
  }
  if (const int faults = read_precedence(g) + read_recovery_token(g)) {
    g.errors += faults;
    return 5;
  }
  return 0;
}

void build_production_scope(analysed_grammar& g, const trace_options& trace) {
  for (production* p : g.productions->productions) {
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
    for (token* t : g.tokens->tokens)
      if (t->name == scope_name) {
        found = t;
        break;
      }
    if (found) {
      p->scope = found;
      p->has_scope = 1;
      ++g.scope_counter;
      if (trace.debug)
        print("%s: adding scope %s to production: %s\n", "automaton::build_production_scope", scope_name.c_str(),
              production_text(*p).c_str());
    } else {
      print("%s: line %d: Warning: Scope %s not found for: %s\n", app.name, static_cast<int>(p->line),
            scope_name.c_str(), production_text(*p).c_str());
      ++g.warnings;
    }
  }
}

void build_sorted_production_lists(ordered_grammar& g, const trace_options& trace) {
  g.sorted_productions.clear();
  g.ordered_productions.clear();
  // Descending, with the predicate that holds for equal keys. Every key is still 0 here, and
  // the sort turns a run of equal keys around; the reversed table is that result without the
  // sort's quadratic walk over equal keys.
  bool all_equal = true;
  for (production* p : g.productions->productions)
    all_equal = all_equal && p->last_reduce_state == g.productions->productions.get(0)->last_reduce_state;
  if (all_equal) {
    for (std::size_t i = g.productions->productions.count(); i-- > 0;)
      g.sorted_productions.append(g.productions->productions.get(static_cast<long long>(i)));
  } else {
    for (production* p : g.productions->productions) g.sorted_productions.append(p);
    g.sorted_productions.sort(
        [](const production* a, const production* b) { return a->last_reduce_state >= b->last_reduce_state; });
  }

  std::vector<token*> lhs_list;
  std::unordered_map<const token*, std::vector<production*>> of_lhs;  // in sorted order
  for (production* p : g.productions->productions) {
    if (!of_lhs.count(p->lhs())) lhs_list.push_back(p->lhs());
    of_lhs[p->lhs()];
  }
  for (production* p : g.sorted_productions) of_lhs[p->lhs()].push_back(p);

  for (token* t : g.tokens->tokens) t->order_state = (t->terminal && t->real) ? 1 : 0;
  g.tokens->null->order_state = 1;

  // Bottom-up order in sweeps over the left-hand sides: a sweep takes, in list order, each
  // left-hand side whose productions use only tokens already known (terminals, taken left-hand
  // sides, itself); a sweep that takes nothing takes the left-hand side of the first sorted
  // production not yet taken, which breaks a cycle. Instead of rescanning every left-hand side
  // in every sweep, each one counts the tokens it still waits for and is queued for the sweep
  // it would be found ready in: the current one when it stands after the token that readied
  // it, else the next.
  std::unordered_map<const token*, std::size_t> lhs_position;
  for (std::size_t i = 0; i < lhs_list.size(); ++i) lhs_position[lhs_list[i]] = i;
  std::vector<int> waiting(lhs_list.size(), 0);  // tokens each still waits for
  std::unordered_map<const token*, std::vector<std::size_t>> waiters;  // token -> left-hand sides
  for (std::size_t i = 0; i < lhs_list.size(); ++i) {
    token* t = lhs_list[i];
    bool never = false;  // waits for a token that never becomes known
    std::unordered_set<const token*> seen;
    for (production* p : of_lhs[t])
      for (std::uint32_t k = 0; k < p->rhs_count(); ++k) {
        token* r = p->rhs(k);
        if (r == t || r->order_state != 0 || !seen.insert(r).second) continue;
        if (lhs_position.count(r)) {
          ++waiting[i];
          waiters[r].push_back(i);
        } else {
          never = true;
        }
      }
    if (never) waiting[i] = -(1 << 30);
  }
  using ready_queue = std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<std::size_t>>;
  ready_queue current, next;
  for (std::size_t i = 0; i < lhs_list.size(); ++i)
    if (waiting[i] == 0) current.push(i);
  std::size_t cursor = 0;  // position of the last token taken in this sweep
  auto take = [&](token* t, bool in_sweep) {
    for (production* p : of_lhs[t]) g.ordered_productions.append(p);
    t->order_state = 3;
    for (const std::size_t w : waiters[t])
      if (--waiting[w] == 0 && lhs_list[w]->order_state != 3) (in_sweep && w > cursor ? current : next).push(w);
  };
  std::size_t breaker_at = 0;  // sorted productions before it have taken left-hand sides
  std::vector<production*> sorted(g.sorted_productions.begin(), g.sorted_productions.end());
  for (;;) {
    bool appended = false;
    while (!current.empty()) {
      const std::size_t i = current.top();
      current.pop();
      if (lhs_list[i]->order_state == 3) continue;
      cursor = i;
      take(lhs_list[i], true);
      appended = true;
    }
    std::swap(current, next);
    if (appended) continue;
    if (!current.empty()) continue;
    while (breaker_at < sorted.size() && sorted[breaker_at]->lhs()->order_state == 3) ++breaker_at;
    if (breaker_at == sorted.size()) break;
    production* breaker = sorted[breaker_at];
    if (trace.debug)
      print("%s: breaking cycle using: prod = %s\n", "automaton::build_sorted_production_lists",
            production_text(*breaker).c_str());
    take(breaker->lhs(), false);
  }
  if (trace.debug)
    for (production* p : g.ordered_productions)
      print("%s: prod = %s\n", "automaton::build_sorted_production_lists", production_text(*p).c_str());
}

}  // namespace

analysed_grammar analyse(const grammar_model& grammar, const grammar_source& source, const trace_options& trace) {
  analysed_grammar g;
  g.source_file = source;
  grammar.tokens.make_define_names_unique();
  g.status = analyse_tables(g, &grammar.tokens, &grammar.productions, &grammar.code_blocks, trace);
  return g;
}

ordered_grammar order(analysed_grammar analysed, const trace_options& trace) {
  ordered_grammar g;
  static_cast<analysed_grammar&>(g) = std::move(analysed);
  print("%s: building automation\n", app.name);
  build_token_lists(*g.tokens, g.all_tokens, g.input_token_list);
  build_sorted_production_lists(g, trace);
  return g;
}
