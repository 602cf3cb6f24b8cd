// DFA construction: subset construction with the line-anchor bypass pairs and the numbering
// that ends it. Compression and the tables are in dfa_tables.cpp, matching and the dump in
// dfa_match.cpp.
//
// Subset construction. A DFA state is a set of NFA nodes, named by its signature. For every
// symbol a state computes two successor sets: T0 assumes the position after the symbol is not
// at a start of line (SOL-labelled nodes are dropped), T1 assumes it is (SOL-labelled nodes
// are stepped over). When they differ the successor is a pair: the state of T0, whose SOL
// transition leads to the state of T1; the runtime offers that SOL step where a line starts.
// EOL is a zero-width step to a state that keeps everything its source could do. Closing a
// state closes its targets depth first; the walk keeps explicit stacks, in the order the
// recursive description gives, so that long expressions cannot exhaust the call stack.
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "regex/char_classes.h"
#include "regex/regex.h"
#include "support/diagnostics.h"
#include "support/list.h"
#include "support/text.h"

namespace {

int state_counter = 0;      // process-wide build numbers of DFA states
unsigned closure_pass = 0;  // one per closure walk, for the nodes' marks

using node_set = std::map<int, nfa_node*>;  // by node number

// A construction trace line at the set's debug level.
#define REGEX_DEBUG(level, ...) DEBUG_PRINTF_IF(debug_ >= (level), __VA_ARGS__)

// Adds the epsilon closure of root to out. sol_mode and eol_mode per anchor: 0 the anchor
// does not hold (a node labelled with it is left out and its target not followed), 1 it
// holds (the node is stepped over to its target, where the anchor's mode becomes 0), 2 the
// node is taken like any other. Epsilon successors are followed whether or not their node
// was taken.
void closure(nfa_node* root, int sol_mode, int eol_mode, node_set& out) {
  const unsigned pass = ++closure_pass;
  struct frame {
    nfa_node* node;
    int sol_mode, eol_mode;
    int next_child;  // -1: the bypassed target is still to follow; then epsilon index
  };
  std::vector<frame> stack;
  auto present = [pass](nfa_node* n) { return n->closure_mark == pass; };
  auto enter = [&](nfa_node* n, int sm, int em) {
    if (present(n)) return;
    const bool has_sol = n->sol == '^';
    const bool has_eol = n->eol == '$';
    const bool blocked = (has_sol && sm == 0) || (has_eol && em == 0);
    const bool bypass = !blocked && ((has_sol && sm == 1) || (has_eol && em == 1));
    if (blocked || bypass) {
      const int modes_bit = 1 << (sm * 3 + em);
      if (n->guard_mark != pass) {
        n->guard_mark = pass;
        n->guard_modes = 0;
      }
      if (n->guard_modes & modes_bit) return;
      n->guard_modes |= modes_bit;
      stack.push_back({n, sm, em, bypass ? -1 : 0});
      return;
    }
    n->closure_mark = pass;
    out.emplace(n->number, n);
    stack.push_back({n, sm, em, 0});
  };
  enter(root, sol_mode, eol_mode);
  while (!stack.empty()) {
    const frame f = stack.back();
    nfa_node* n = f.node;
    if (f.next_child == -1) {
      stack.back().next_child = 0;
      nfa_node* target = n->next;
      if (target && target != nfa_unassigned() && !present(target)) {
        const int sm = n->sol == '^' && f.sol_mode == 1 ? 0 : f.sol_mode;
        const int em = n->eol == '$' && f.eol_mode == 1 ? 0 : f.eol_mode;
        enter(target, sm, em);
      }
      continue;
    }
    if (f.next_child < static_cast<int>(n->epsilon.size())) {
      ++stack.back().next_child;
      nfa_node* e = n->epsilon[static_cast<std::size_t>(f.next_child)];
      if (!present(e)) enter(e, f.sol_mode, f.eol_mode);
      continue;
    }
    stack.pop_back();
  }
}

std::string signature_of(const node_set& nodes) {
  std::string s;
  for (const auto& entry : nodes) {
    const nfa_node* n = entry.second;
    if (!s.empty()) s += '.';
    if (n->match) s += '(';
    if (n->sol == '^') s += '^';
    s += std::to_string(n->number);
    if (n->eol == '$') s += '$';
    if (n->match) s += strf(":%d)", n->match);
  }
  return s;
}

// States reachable from start, each listed before its targets, targets in symbol order.
std::vector<dfa_state*> walk_from(dfa_state* start) {
  std::vector<dfa_state*> order;
  if (!start) return order;
  std::unordered_set<dfa_state*> seen;
  std::vector<dfa_state*> pending{start};
  while (!pending.empty()) {
    dfa_state* s = pending.back();
    pending.pop_back();
    if (!seen.insert(s).second) continue;
    order.push_back(s);
    for (int x = regex_symbol_count - 1; x >= 0; --x)
      if (s->transition[x]) pending.push_back(s->transition[x]);
  }
  return order;
}

}  // namespace

class dfa_builder {
 public:
  explicit dfa_builder(regex& set) : set_(set), debug_(set.options().debug_level) {}

  dfa_state* run(nfa_node* start);

 private:
  dfa_state* make_state(const node_set& nodes);
  dfa_state* lookup(const std::string& signature) const {
    const auto found = table_.find(signature);
    return found == table_.end() ? nullptr : found->second;
  }
  void enter(dfa_state* s) { table_[s->signature] = s; }
  static std::string pair_key(const std::string& sig0, const std::string& sig1) { return sig0 + '\n' + sig1; }
  // Sets the SOL link of a bypass pair and remembers the pair by its two signatures.
  void link_pair(dfa_state* s0, dfa_state* s1) {
    s0->set_transition(regex_sol, s1);
    pairs_.emplace(pair_key(s0->signature, s1->signature), s0);
  }
  dfa_state* make_entered(const node_set& nodes, std::vector<dfa_state*>& created) {
    dfa_state* s = make_state(nodes);
    enter(s);
    created.push_back(s);
    return s;
  }
  void close(dfa_state* root);
  void close_transitions(dfa_state* d, std::vector<dfa_state*>& created);
  void transition_rule(dfa_state* d, int x, const node_set& t0, const node_set& t1, std::vector<dfa_state*>& created);
  void assign(dfa_state* d, int x, dfa_state* target, bool old);
  void collect_matches(dfa_state* d);
  void renumber(dfa_state* start);

  regex& set_;
  int debug_;  // the set's debug level
  std::unordered_map<std::string, dfa_state*> table_;  // signature -> state, one construction
  std::unordered_map<std::string, dfa_state*> pairs_;  // SOL-0 and SOL-1 signatures -> SOL-0 state
};

dfa_state* dfa_builder::make_state(const node_set& nodes) {
  if (set_.states_.size() >= static_cast<std::size_t>(set_.options().max_states)) {
    const auto& expressions = set_.expressions();
    const std::string first = expressions.empty() ? std::string() : expressions.begin()->second;
    throw_exception("the DFA of expression %s%s needs more than %d states (KELP_MAX_STATES raises the limit)",
                    regex_message_name(first).c_str(),
                    expressions.size() > 1 ? strf(" and %zu more", expressions.size() - 1).c_str() : "",
                    set_.options().max_states);
  }
  dfa_state* s = set_.new_state();
  s->number = ++state_counter;
  s->nodes.reserve(nodes.size());
  for (const auto& entry : nodes) s->nodes.push_back(entry.second);
  s->signature = signature_of(nodes);
  return s;
}

void dfa_builder::assign(dfa_state* d, int x, dfa_state* target, bool old) {
  d->set_transition(x, target);
  REGEX_DEBUG(2, "dfa_close: state %d on %s --> %sstate: %d, sig: %s\n", d->number, regex_symbol_text(x).c_str(),
              old ? "old " : "new ", target->number, target->signature.c_str());
}

void dfa_builder::transition_rule(dfa_state* d, int x, const node_set& t0, const node_set& t1,
                                  std::vector<dfa_state*>& created) {
  const std::string sig0 = signature_of(t0);
  const std::string sig1 = signature_of(t1);
  const bool sol_pass = x == regex_sol;
  const char* pass = sol_pass ? "SOL" : "CHAR";
  const std::string sol_text = regex_symbol_text(regex_sol);
  if (sig0 == sig1) {
    REGEX_DEBUG(1, "dfa_close:%s:id %d: dfa signatures are the same: %s\n", pass, d->number, sig0.c_str());
    dfa_state* target = lookup(sig0);
    const bool old = target != nullptr;
    if (!target) target = make_entered(t0, created);
    assign(d, x, target, old);
    return;
  }
  REGEX_DEBUG(1, "dfa_close:%s:id %d: dfa signatures are different sol0: %s, sol1: %s, constructing bypass\n", pass,
              d->number, sig0.c_str(), sig1.c_str());
  dfa_state* s0 = lookup(sig0);
  dfa_state* s1 = lookup(sig1);
  bool construct_both = false;
  // One line per case of the bypass construction; the SOL pass and a character differ only
  // in the tag ("SOL" or "CHAR:SOLxy", x and y telling whether sol0 and sol1 exist).
  auto bypass_line = [&](const char* sol_case, bool with_id, const std::string& text) {
    std::string line = std::string("    dfa_close:") + (sol_pass ? "SOL" : std::string("CHAR:") + sol_case);
    if (with_id) line += strf(":id %d", d->number);
    return line + ": " + text + "\n";
  };
  if (!s0 && !s1) {
    REGEX_DEBUG(1, "%s", bypass_line("SOL00", true, "neither of the new dfas exist").c_str());
    dfa_state* n0 = make_entered(t0, created);
    dfa_state* n1 = make_entered(t1, created);
    assign(d, x, n0, false);
    link_pair(n0, n1);
  } else if (!s0) {
    REGEX_DEBUG(1, "%s", bypass_line("SOL01", true, "sol0 does not exist, sol1 exists").c_str());
    dfa_state* n0 = make_entered(t0, created);
    assign(d, x, n0, false);
    link_pair(n0, s1);
  } else if (!s1) {
    REGEX_DEBUG(1, "%s", bypass_line("SOL10", true, "sol0 exists, sol1 does not exist").c_str());
    if (!s0->transition[regex_sol]) {
      REGEX_DEBUG(1, "%s",
                  bypass_line("SOL10", true, "sol0 character '" + regex_symbol_text(x) + "' has no transition, pointing it to new sol1")
                      .c_str());
      dfa_state* n1 = make_entered(t1, created);
      link_pair(s0, n1);
      assign(d, x, s0, true);
    } else {
      REGEX_DEBUG(1, "%s",
                  bypass_line("SOL10", false, "although sol0 exists, sol0 character '" + sol_text +
                                                  "' does not point to sol1, so constructing both")
                      .c_str());
      construct_both = true;
    }
  } else {
    REGEX_DEBUG(1, "%s", bypass_line("SOL11", true, "both of the new dfas exist").c_str());
    if (!sol_pass) {
      const dfa_state* linked = s0->transition[regex_sol];
      REGEX_DEBUG(1, "    dfa_close:CHAR:SOL11:id %d: to_sol0->character[SOL] = %p, id:%d, sig:%s\n", d->number,
                  static_cast<const void*>(linked), linked ? linked->number : 0,
                  linked ? linked->signature.c_str() : "");
    }
    if (s0->transition[regex_sol] == s1) {
      REGEX_DEBUG(1, "%s",
                  bypass_line("SOL11", true, "sol0 character '" + sol_text +
                                                 "' transition already points to sol1, so just point dfa to sol0")
                      .c_str());
      assign(d, x, s0, true);
    } else {
      REGEX_DEBUG(1, "%s",
                  bypass_line("SOL11", true, std::string("although both of the new dfas exist, ") +
                                                 (sol_pass ? "sol 0" : "sol0") + " character '" + sol_text +
                                                 "' does not point to sol1, so constructing both")
                      .c_str());
      construct_both = true;
    }
  }
  if (construct_both) {
    // A pair of these two signatures built earlier (and since displaced in the table by
    // another pair with one of them) is the same state: taking it again keeps the number of
    // pairs finite, where building anew could alternate between two pairings for ever.
    const auto earlier = pairs_.find(pair_key(sig0, sig1));
    if (earlier != pairs_.end()) {
      assign(d, x, earlier->second, true);
      return;
    }
    // New states even though states with these signatures exist; the table finds the new
    // ones from now on.
    dfa_state* n0 = make_entered(t0, created);
    dfa_state* n1 = make_entered(t1, created);
    assign(d, x, n0, false);
    link_pair(n0, n1);
  }
}

void dfa_builder::close_transitions(dfa_state* d, std::vector<dfa_state*>& created) {
  d->closed = true;
  REGEX_DEBUG(2, "dfa_close: closing state %d, sig: %s\n", d->number, d->signature.c_str());

  std::vector<std::vector<nfa_node*>> targets(256);
  std::vector<nfa_node*> sol_targets;
  std::vector<nfa_node*> eol_targets;
  for (nfa_node* n : d->nodes) {
    if (!n->labelled() || n->next == nfa_unassigned()) continue;
    for (int c = 0; c < 256; ++c)
      if (n->label[c] != '.') targets[static_cast<std::size_t>(c)].push_back(n->next);
    if (n->sol == '^') sol_targets.push_back(n->next);
    if (n->eol == '$') eol_targets.push_back(n->next);
  }
  // Characters with the same targets (all those of a class or of '.') have the same successor
  // sets: each distinct target list is closed once.
  std::map<std::vector<nfa_node*>, std::pair<node_set, node_set>> closed_targets;
  for (int c = 0; c < 256; ++c) {
    const std::vector<nfa_node*>& on_c = targets[static_cast<std::size_t>(c)];
    if (on_c.empty()) continue;
    auto found = closed_targets.find(on_c);
    if (found == closed_targets.end()) {
      node_set t0, t1;
      for (nfa_node* t : on_c) closure(t, 0, 2, t0);
      for (nfa_node* t : on_c) closure(t, 1, 2, t1);
      found = closed_targets.emplace(on_c, std::make_pair(std::move(t0), std::move(t1))).first;
    }
    const node_set& t0 = found->second.first;
    const node_set& t1 = found->second.second;
    if (t0.empty() && t1.empty()) continue;
    transition_rule(d, c, t0, t1, created);
  }
  if (!sol_targets.empty()) {
    node_set t0, t1;
    for (nfa_node* t : sol_targets) closure(t, 0, 2, t0);
    for (nfa_node* t : sol_targets) closure(t, 1, 2, t1);
    // Taking the SOL step must not lose what the state matches without the anchor: the
    // scanner takes it wherever a line starts, so the successor keeps every other node too
    // (they are closed already), and an optional or repeated anchor only adds matches.
    for (nfa_node* n : d->nodes)
      if (n->sol != '^') {
        t0.emplace(n->number, n);
        t1.emplace(n->number, n);
      }
    if (!t0.empty() || !t1.empty()) transition_rule(d, regex_sol, t0, t1, created);
  }
  node_set t;
  for (nfa_node* target : eol_targets) closure(target, 2, 2, t);
  if (!t.empty()) {
    REGEX_DEBUG(1, "dfa_close:EOL:id %d: requires EOL transitions\n", d->number);
    REGEX_DEBUG(1, "dfa_close:EOL:id %d: sig before: %s\n", d->number, signature_of(t).c_str());
    for (nfa_node* n : d->nodes)
      if (n->eol != '$') closure(n, 2, 2, t);
    const std::string sig = signature_of(t);
    REGEX_DEBUG(1, "dfa_close:EOL:id %d: sig  after: %s\n", d->number, sig.c_str());
    dfa_state* target = lookup(sig);
    const bool old = target != nullptr;
    if (!target) target = make_entered(t, created);
    assign(d, regex_eol, target, old);
  }
}

void dfa_builder::collect_matches(dfa_state* d) {
  std::set<int> found;
  for (const nfa_node* n : d->nodes) {
    if (!n->match) continue;
    REGEX_DEBUG(2, "dfa state: %d gets a match from nfa state: %d, match id = %d\n", d->number, n->number, n->match);
    found.insert(n->match);
  }
  d->matches.assign(found.begin(), found.end());
  d->match = d->matches.empty() ? 0 : d->matches.front();
  if (d->matches.size() >= 2 && debug_ >= 2) {
    std::string text = strf("Warning: dfa state: %d, multiple regexes match: \n", d->number);
    for (const int m : d->matches) text += strf("    token %5d %s \n", m, m == d->match ? "match" : "ignored");
    text += "\n";
    REGEX_DEBUG(2, "%s", text.c_str());
  }
}

void dfa_builder::close(dfa_state* root) {
  if (root->closed) return;
  struct frame {
    dfa_state* state;
    int phase;  // 0 transitions, 1 close targets, 2 matches, 3 close created states
    std::size_t index;
    std::vector<dfa_state*> created;
  };
  std::vector<frame> stack;
  stack.push_back({root, 0, 0, {}});
  while (!stack.empty()) {
    const std::size_t top = stack.size() - 1;
    dfa_state* d = stack[top].state;
    switch (stack[top].phase) {
      case 0:
        close_transitions(d, stack[top].created);
        stack[top].phase = 1;
        stack[top].index = 0;
        break;
      case 1:
        if (stack[top].index < static_cast<std::size_t>(regex_symbol_count)) {
          dfa_state* t = d->transition[stack[top].index++];
          if (t && !t->closed) stack.push_back({t, 0, 0, {}});
        } else {
          stack[top].phase = 2;
        }
        break;
      case 2:
        collect_matches(d);
        stack[top].phase = 3;
        stack[top].index = 0;
        break;
      default:
        if (stack[top].index < stack[top].created.size()) {
          dfa_state* t = stack[top].created[stack[top].index++];
          if (!t->closed) stack.push_back({t, 0, 0, {}});
        } else {
          stack.pop_back();
        }
        break;
    }
  }
}

void dfa_builder::renumber(dfa_state* start) {
  // Start first, then states with transitions, then the others; creation order within each.
  const std::vector<dfa_state*> reachable = walk_from(start);
  const std::unordered_set<dfa_state*> reached(reachable.begin(), reachable.end());
  int number = 1;
  start->number = number++;
  for (const bool with_transitions : {true, false})
    for (const auto& owned : set_.states_) {
      dfa_state* s = owned.get();
      if (s != start && s->has_transitions == with_transitions && reached.count(s)) s->number = number++;
    }
}

dfa_state* dfa_builder::run(nfa_node* start) {
  table_.clear();
  pairs_.clear();
  node_set a, b;
  closure(start, 0, 2, a);
  closure(start, 1, 2, b);
  dfa_state* s0 = make_state(a);
  dfa_state* s1 = make_state(b);
  if (s0->signature == s1->signature) {
    REGEX_DEBUG(1, "nfa_to_dfa: dfa signatures are the same: %s, constructing sol don't care\n", s0->signature.c_str());
    node_set c;
    closure(start, 2, 2, c);
    s0->nodes.clear();
    for (const auto& entry : c) s0->nodes.push_back(entry.second);
    s0->signature = signature_of(c);
    REGEX_DEBUG(1, "nfa_to_dfa: dfa don't care sig: %s\n", s0->signature.c_str());
    s0->start = true;
    enter(s0);
    close(s0);
  } else {
    REGEX_DEBUG(1, "nfa_to_dfa: dfa signatures are different sol0: %s, sol1: %s, constructing SOL bypass\n",
                s0->signature.c_str(), s1->signature.c_str());
    s0->start = true;
    enter(s0);
    close(s0);
    dfa_state* existing = lookup(s1->signature);
    if (existing) {
      assign(s0, regex_sol, existing, true);
    } else {
      enter(s1);
      assign(s0, regex_sol, s1, false);
      close(s1);
    }
  }
  renumber(s0);
  table_.clear();
  pairs_.clear();
  return s0;
}

dfa_state* regex::new_state() {
  states_.push_back(std::make_unique<dfa_state>());
  return states_.back().get();
}

dfa_state* regex::nfa_to_dfa() {
  dfa_start_ = nullptr;
  states_.clear();
  if (!nfa_start_) return nullptr;
  dfa_builder builder(*this);
  dfa_start_ = builder.run(nfa_start_);
  return dfa_start_;
}

std::vector<dfa_state*> regex::reachable_states() const { return walk_from(dfa_start_); }

