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
//
// Node sets are vectors of node positions, each distinct set interned once per construction
// (its number stands for the signature, which only the traces spell out). The bytes are taken
// by class (see nfa_index.h): the bytes of a class have the same targets in every state. A
// construction may run over only some expressions of a set (nfa_to_dfa_over): the expressions'
// fragments share no node, so the closures and classes of the whole set serve any choice.
#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "regex/char_classes.h"
#include "regex/nfa_index.h"
#include "regex/regex.h"
#include "support/diagnostics.h"
#include "support/list.h"
#include "support/text.h"

namespace {

int state_counter = 0;      // process-wide build numbers of DFA states

// A set of NFA nodes by storage position, ascending.
using node_set = std::vector<int>;

// A construction trace line at the set's debug level.
#define REGEX_DEBUG(level, ...) DEBUG_PRINTF_IF(debug_ >= (level), __VA_ARGS__)


std::string signature_of(const std::vector<nfa_node*>& nodes) {
  std::string s;
  for (const nfa_node* n : nodes) {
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
unsigned walk_pass = 0;  // one per walk, for the states' marks

std::vector<dfa_state*> walk_from(dfa_state* start) {
  std::vector<dfa_state*> order;
  if (!start) return order;
  const unsigned pass = ++walk_pass;
  std::vector<dfa_state*> pending{start};
  while (!pending.empty()) {
    dfa_state* s = pending.back();
    pending.pop_back();
    if (s->walk_mark == pass) continue;
    s->walk_mark = pass;
    order.push_back(s);
    // A target reached already would be passed over when taken from the stack, and so would
    // the second of two equal targets pushed one after the other.
    const dfa_state* pushed = nullptr;
    for (int w = 4; w >= 0; --w)
      for (std::uint64_t bits = s->used[w]; bits; bits &= ~(std::uint64_t{1} << (63 - __builtin_clzll(bits)))) {
        dfa_state* t = s->transition[w * 64 + 63 - __builtin_clzll(bits)];
        if (t == pushed || t->walk_mark == pass) continue;
        pending.push_back(t);
        pushed = t;
      }
  }
  return order;
}

struct node_set_hash {
  std::size_t operator()(const node_set& s) const {
    std::size_t h = s.size();
    for (const int i : s) h = (h ^ static_cast<std::size_t>(i)) * 0x100000001b3ull;
    return h;
  }
};


}  // namespace

std::string dfa_state::signature() const { return signature_of(nodes); }

class dfa_builder {
 public:
  // matches: the expressions the construction is over (all of the set's when null).
  dfa_builder(regex& set, nfa_index& nfa, const regex& nfa_owner, const std::vector<int>* matches)
      : set_(set), nfa_(nfa), owner_(nfa_owner), matches_(matches), debug_(set.options().debug_level),
        buckets_(static_cast<std::size_t>(nfa.class_count)) {}

  // The DFA from the union of the closures of roots (positions) and the nodes extra.
  dfa_state* run(const std::vector<int>& roots, const node_set& extra);

 private:
  // Interned node sets: equal sets (equal signatures) have one id.
  int intern(node_set& nodes);
  const node_set& set_of(int id) const { return *sets_[static_cast<std::size_t>(id)]; }
  std::string signature(int id) const;
  // A closure over several roots (positions) in one mode, as one set.
  int closure_set(const std::vector<int>& roots, int mode, node_set* add = nullptr);

  dfa_state* make_state(int id);
  dfa_state* lookup(int id) const { return table_[static_cast<std::size_t>(id)]; }
  // The latest state of a node set whose SOL transition is its own (none, or the SOL step of
  // its SOL-labelled nodes), not the link of a bypass pair: the state a transition to that set
  // without a pair may share.
  dfa_state* lookup_plain(int id) const { return plain_[static_cast<std::size_t>(id)]; }
  void enter(dfa_state* s) {
    dfa_state*& slot = table_[static_cast<std::size_t>(s->set)];
    if (slot && slot != s) ++displaced_;
    slot = s;
  }
  static std::uint64_t pair_key(int id0, int id1) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(id0)) << 32 | static_cast<std::uint32_t>(id1);
  }
  // Sets the SOL link of a bypass pair and remembers the pair by its two node sets.
  void link_pair(dfa_state* s0, dfa_state* s1) {
    s0->set_transition(regex_sol, s1);
    pairs_.emplace(pair_key(s0->set, s1->set), s0);
  }
  dfa_state* make_entered(int id, std::vector<dfa_state*>& created) {
    dfa_state* s = make_state(id);
    enter(s);
    created.push_back(s);
    return s;
  }
  // A new state that no bypass pair heads: its set alone decides its SOL transition.
  dfa_state* make_plain(int id, std::vector<dfa_state*>& created) {
    dfa_state* s = make_entered(id, created);
    plain_[static_cast<std::size_t>(id)] = s;
    return s;
  }
  void close(dfa_state* root);
  void close_transitions(dfa_state* d, std::vector<dfa_state*>& created);
  void transition_rule(dfa_state* d, int x, int t0, int t1, std::vector<dfa_state*>& created);
  void assign(dfa_state* d, int x, dfa_state* target, bool old);
  void collect_matches(dfa_state* d);
  void renumber(dfa_state* start);
  std::string limit_message() const;

  regex& set_;
  nfa_index& nfa_;
  const regex& owner_;
  const std::vector<int>* matches_;
  int debug_;  // the set's debug level
  std::unordered_map<node_set, int, node_set_hash> ids_;  // node set -> id, one construction
  std::vector<const node_set*> sets_;                      // id -> node set
  std::vector<dfa_state*> table_;                          // id -> latest state of that set
  std::vector<dfa_state*> plain_;                          // id -> latest such state heading no pair
  std::unordered_map<std::uint64_t, dfa_state*> pairs_;    // SOL-0 and SOL-1 sets -> SOL-0 state
  long displaced_ = 0;  // how often a set's state in the table gave way to a newer one
  // Scratch of close_transitions.
  std::vector<std::vector<int>> buckets_;  // per byte class: the targets of the nodes taking it
  std::vector<int> touched_;
  struct successor {
    int t0 = -1, t1 = -1;
    dfa_state* target = nullptr;
    long displaced = -1;
  };
  std::vector<successor> successors_;  // per touched class
  std::vector<int> slot_;              // per class: its index in successors_, or -1
  node_set scratch_;
};

int dfa_builder::intern(node_set& nodes) {
  const auto found = ids_.find(nodes);
  if (found != ids_.end()) return found->second;
  const int id = static_cast<int>(sets_.size());
  const auto added = ids_.emplace(std::move(nodes), id).first;
  sets_.push_back(&added->first);
  table_.push_back(nullptr);
  plain_.push_back(nullptr);
  return id;
}

std::string dfa_builder::signature(int id) const {
  std::vector<nfa_node*> nodes;
  for (const int i : set_of(id)) nodes.push_back(nfa_.nodes[static_cast<std::size_t>(i)]);
  return signature_of(nodes);
}

int dfa_builder::closure_set(const std::vector<int>& roots, int mode, node_set* add) {
  scratch_.clear();
  for (const int r : roots) {
    const std::vector<int>& c = nfa_.closure_of(r, mode);
    scratch_.insert(scratch_.end(), c.begin(), c.end());
  }
  if (add) scratch_.insert(scratch_.end(), add->begin(), add->end());
  if (roots.size() + (add ? 1 : 0) > 1) nfa_index::finish_set(scratch_);
  const auto found = ids_.find(scratch_);
  if (found != ids_.end()) return found->second;
  node_set key(scratch_);
  return intern(key);
}

std::string dfa_builder::limit_message() const {
  std::string first;
  std::size_t count = 0;
  if (matches_) {
    count = matches_->size();
    if (count) first = owner_.expression(*std::min_element(matches_->begin(), matches_->end()));
  } else {
    const auto& expressions = set_.expressions();
    count = expressions.size();
    if (count) first = expressions.begin()->second;
  }
  return strf("the DFA of expression %s%s needs more than %d states (KELP_MAX_STATES raises the limit)",
              regex_message_name(first).c_str(), count > 1 ? strf(" and %zu more", count - 1).c_str() : "",
              set_.options().max_states);
}

dfa_state* dfa_builder::make_state(int id) {
  if (set_.live_states_ >= static_cast<std::size_t>(set_.options().max_states))
    throw_exception("%s", limit_message().c_str());
  dfa_state* s = set_.new_state();
  s->number = ++state_counter;
  s->set = id;
  const node_set& nodes = set_of(id);
  s->nodes.reserve(nodes.size());
  for (const int i : nodes) s->nodes.push_back(nfa_.nodes[static_cast<std::size_t>(i)]);
  return s;
}

void dfa_builder::assign(dfa_state* d, int x, dfa_state* target, bool old) {
  d->set_transition(x, target);
  REGEX_DEBUG(2, "dfa_close: state %d on %s --> %sstate: %d, sig: %s\n", d->number, regex_symbol_text(x).c_str(),
              old ? "old " : "new ", target->number, target->signature().c_str());
}

void dfa_builder::transition_rule(dfa_state* d, int x, int t0, int t1, std::vector<dfa_state*>& created) {
  const bool sol_pass = x == regex_sol;
  const char* pass = sol_pass ? "SOL" : "CHAR";
  if (t0 == t1) {
    REGEX_DEBUG(1, "dfa_close:%s:id %d: dfa signatures are the same: %s\n", pass, d->number, signature(t0).c_str());
    // The head of a bypass pair with this set is not the state: its SOL link belongs to
    // another way into the set.
    dfa_state* target = lookup_plain(t0);
    const bool old = target != nullptr;
    if (!target) target = make_plain(t0, created);
    assign(d, x, target, old);
    return;
  }
  REGEX_DEBUG(1, "dfa_close:%s:id %d: dfa signatures are different sol0: %s, sol1: %s, constructing bypass\n", pass,
              d->number, signature(t0).c_str(), signature(t1).c_str());
  dfa_state* s0 = lookup(t0);
  dfa_state* s1 = lookup(t1);
  bool construct_both = false;
  const std::string sol_text = regex_symbol_text(regex_sol);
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
    dfa_state* n1 = make_plain(t1, created);
    assign(d, x, n0, false);
    link_pair(n0, n1);
  } else if (!s0) {
    REGEX_DEBUG(1, "%s", bypass_line("SOL01", true, "sol0 does not exist, sol1 exists").c_str());
    dfa_state* n0 = make_entered(t0, created);
    assign(d, x, n0, false);
    link_pair(n0, s1);
  } else if (!s1) {
    REGEX_DEBUG(1, "%s", bypass_line("SOL10", true, "sol0 exists, sol1 does not exist").c_str());
    // Even where the state of T0 has no SOL transition yet, it is reached without a pair
    // elsewhere: a SOL link given to it would lead those ways into T1 as well.
    REGEX_DEBUG(1, "%s",
                bypass_line("SOL10", false, "although sol0 exists, sol0 character '" + sol_text +
                                                "' does not point to sol1, so constructing both")
                    .c_str());
    construct_both = true;
  } else {
    REGEX_DEBUG(1, "%s", bypass_line("SOL11", true, "both of the new dfas exist").c_str());
    if (!sol_pass) {
      const dfa_state* linked = s0->transition[regex_sol];
      REGEX_DEBUG(1, "    dfa_close:CHAR:SOL11:id %d: to_sol0->character[SOL] = %p, id:%d, sig:%s\n", d->number,
                  static_cast<const void*>(linked), linked ? linked->number : 0,
                  linked ? linked->signature().c_str() : "");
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
    // A pair of these two node sets built earlier (and since displaced in the table by
    // another pair with one of them) is the same state: taking it again keeps the number of
    // pairs finite, where building anew could alternate between two pairings for ever.
    const auto earlier = pairs_.find(pair_key(t0, t1));
    if (earlier != pairs_.end()) {
      assign(d, x, earlier->second, true);
      return;
    }
    // New states even though states with these node sets exist; the table finds the new
    // ones from now on.
    dfa_state* n0 = make_entered(t0, created);
    dfa_state* n1 = make_plain(t1, created);
    assign(d, x, n0, false);
    link_pair(n0, n1);
  }
}

void dfa_builder::close_transitions(dfa_state* d, std::vector<dfa_state*>& created) {
  d->closed = true;
  REGEX_DEBUG(2, "dfa_close: closing state %d, sig: %s\n", d->number, d->signature().c_str());

  // The targets of the labelled nodes, per byte class: the bytes of a class have the same
  // targets, so the same successor sets.
  std::vector<int> sol_targets;
  std::vector<int> eol_targets;
  touched_.clear();
  for (const nfa_node* n : d->nodes) {
    if (!n->labelled() || n->next == nfa_unassigned()) continue;
    const std::size_t i = static_cast<std::size_t>(n->index);
    for (int k = nfa_.label_begin[i]; k < nfa_.label_begin[i + 1]; ++k) {
      std::vector<int>& bucket = buckets_[nfa_.label_classes[static_cast<std::size_t>(k)]];
      if (bucket.empty()) touched_.push_back(nfa_.label_classes[static_cast<std::size_t>(k)]);
      bucket.push_back(n->next->index);
    }
    if (n->sol == '^') sol_targets.push_back(n->next->index);
    if (n->eol == '$') eol_targets.push_back(n->next->index);
  }
  // Per class: the successor sets without and with a start of line after the byte (the same
  // when no node carries SOL), and the target once the first byte of the class has found it.
  // The table can only lead a later byte of the class elsewhere once a bypass pair displaced
  // a state in it; traces show every byte's step.
  std::vector<successor>& successors = successors_;
  successors.assign(touched_.size(), successor());
  std::vector<int>& slot = slot_;
  slot.assign(static_cast<std::size_t>(nfa_.class_count), -1);
  for (std::size_t j = 0; j < touched_.size(); ++j) {
    const std::vector<int>& on_class = buckets_[static_cast<std::size_t>(touched_[j])];
    slot[static_cast<std::size_t>(touched_[j])] = static_cast<int>(j);
    successors[j].t0 = closure_set(on_class, 0);
    successors[j].t1 = nfa_.has_sol ? closure_set(on_class, 1) : successors[j].t0;
  }
  if (debug_ == 0 && !nfa_.has_sol) {
    // Without SOL there are no bypass pairs, so the table never changes its mind: each class
    // is decided at its first byte, and the classes come in the order of their first bytes.
    std::sort(touched_.begin(), touched_.end());
    for (const int k : touched_) {
      const successor& s = successors[static_cast<std::size_t>(slot[static_cast<std::size_t>(k)])];
      if (set_of(s.t0).empty()) continue;
      const std::size_t first = static_cast<std::size_t>(nfa_.class_begin[static_cast<std::size_t>(k)]);
      const std::size_t end = static_cast<std::size_t>(nfa_.class_begin[static_cast<std::size_t>(k) + 1]);
      transition_rule(d, nfa_.class_bytes[first], s.t0, s.t1, created);
      dfa_state* target = d->transition[nfa_.class_bytes[first]];
      for (std::size_t b = first + 1; b < end; ++b) d->set_transition(nfa_.class_bytes[b], target);
    }
  }
  for (int c = 0; c < 256 && (debug_ != 0 || nfa_.has_sol); ++c) {
    const int j = slot[nfa_.class_of[c]];
    if (j < 0) continue;
    successor& s = successors[static_cast<std::size_t>(j)];
    if (set_of(s.t0).empty() && set_of(s.t1).empty()) continue;
    if (debug_ == 0 && s.target && s.displaced == displaced_) {
      d->set_transition(c, s.target);
      continue;
    }
    transition_rule(d, c, s.t0, s.t1, created);
    s.target = d->transition[c];
    s.displaced = displaced_;
  }
  for (const int k : touched_) buckets_[static_cast<std::size_t>(k)].clear();
  if (!sol_targets.empty()) {
    // Taking the SOL step must not lose what the state matches without the anchor: the
    // scanner takes it wherever a line starts, so the successor keeps every other node too
    // (they are closed already), and an optional or repeated anchor only adds matches.
    node_set others;
    for (const nfa_node* n : d->nodes)
      if (n->sol != '^') others.push_back(n->index);
    node_set others1(others);
    const int t0 = closure_set(sol_targets, 0, &others);
    const int t1 = closure_set(sol_targets, 1, &others1);
    // A step that brings no node the state lacks would only use up the line start (a second
    // ^ in one place never holds, so T1 adds nothing that can be reached).
    const node_set& after = set_of(t0);
    node_set own;
    for (const nfa_node* n : d->nodes) own.push_back(n->index);
    std::sort(own.begin(), own.end());
    if (!std::includes(own.begin(), own.end(), after.begin(), after.end()))
      transition_rule(d, regex_sol, t0, t1, created);
  }
  if (!eol_targets.empty()) {
    const int before = closure_set(eol_targets, 2);
    if (!set_of(before).empty()) {
      REGEX_DEBUG(1, "dfa_close:EOL:id %d: requires EOL transitions\n", d->number);
      REGEX_DEBUG(1, "dfa_close:EOL:id %d: sig before: %s\n", d->number, signature(before).c_str());
      std::vector<int> roots(eol_targets);
      for (const nfa_node* n : d->nodes)
        if (n->eol != '$') roots.push_back(n->index);
      const int t = closure_set(roots, 2);
      REGEX_DEBUG(1, "dfa_close:EOL:id %d: sig  after: %s\n", d->number, signature(t).c_str());
      dfa_state* target = lookup_plain(t);
      const bool old = target != nullptr;
      if (!target) target = make_plain(t, created);
      assign(d, regex_eol, target, old);
    }
  }
}

void dfa_builder::collect_matches(dfa_state* d) {
  d->matches.clear();
  for (const nfa_node* n : d->nodes) {
    if (!n->match) continue;
    REGEX_DEBUG(2, "dfa state: %d gets a match from nfa state: %d, match id = %d\n", d->number, n->number, n->match);
    d->matches.push_back(n->match);
  }
  std::sort(d->matches.begin(), d->matches.end());
  d->matches.erase(std::unique(d->matches.begin(), d->matches.end()), d->matches.end());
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
      case 1: {
        // The next target still open, if any (the others are passed in one go).
        std::size_t& x = stack[top].index;
        dfa_state* open = nullptr;
        while (x < static_cast<std::size_t>(regex_symbol_count)) {
          // The next used symbol from x on.
          const std::size_t w = x >> 6;
          const std::uint64_t bits = d->used[w] & (~std::uint64_t{0} << (x & 63));
          if (!bits) {
            x = (w + 1) << 6;
            continue;
          }
          x = (w << 6) + static_cast<std::size_t>(__builtin_ctzll(bits));
          dfa_state* t = d->transition[x++];
          if (!t->closed) {
            open = t;
            break;
          }
        }
        if (open) {
          stack.push_back({open, 0, 0, {}});
        } else {
          stack[top].phase = 2;
        }
        break;
      }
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
  walk_from(start);  // marks the reachable states
  const unsigned reached = walk_pass;
  int number = 1;
  start->number = number++;
  for (const bool with_transitions : {true, false})
    for (std::size_t i = 0; i < set_.live_states_; ++i) {
      dfa_state* s = set_.states_[i].get();
      if (s != start && s->has_transitions == with_transitions && s->walk_mark == reached) s->number = number++;
    }
}

dfa_state* dfa_builder::run(const std::vector<int>& roots, const node_set& extra) {
  node_set more(extra);
  const int a = closure_set(roots, 0, &more);
  more = extra;
  const int b = closure_set(roots, 1, &more);
  dfa_state* s0 = make_state(a);
  dfa_state* s1 = make_state(b);
  if (a == b) {
    REGEX_DEBUG(1, "nfa_to_dfa: dfa signatures are the same: %s, constructing sol don't care\n", signature(a).c_str());
    more = extra;
    const int c = closure_set(roots, 2, &more);
    s0->set = c;
    s0->nodes.clear();
    for (const int i : set_of(c)) s0->nodes.push_back(nfa_.nodes[static_cast<std::size_t>(i)]);
    REGEX_DEBUG(1, "nfa_to_dfa: dfa don't care sig: %s\n", signature(c).c_str());
    s0->start = true;
    enter(s0);
    plain_[static_cast<std::size_t>(c)] = s0;
    close(s0);
  } else {
    REGEX_DEBUG(1, "nfa_to_dfa: dfa signatures are different sol0: %s, sol1: %s, constructing SOL bypass\n",
                signature(a).c_str(), signature(b).c_str());
    s0->start = true;
    enter(s0);
    close(s0);
    dfa_state* existing = lookup(s1->set);
    if (existing) {
      assign(s0, regex_sol, existing, true);
    } else {
      enter(s1);
      plain_[static_cast<std::size_t>(s1->set)] = s1;
      assign(s0, regex_sol, s1, false);
      close(s1);
    }
  }
  renumber(s0);
  return s0;
}

dfa_state* regex::new_state() {
  if (live_states_ == states_.size()) {
    states_.push_back(std::make_unique<dfa_state>());
  } else {
    // As new, keeping the capacity of the vectors; only the used entries need clearing.
    dfa_state& s = *states_[live_states_];
    s.number = s.row = 0;
    s.set = -1;
    s.nodes.clear();
    s.matches.clear();
    s.match = 0;
    s.closed = s.start = s.has_transitions = false;
    s.walk_mark = 0;
    s.each_transition([&s](int x, const dfa_state*) { s.transition[x] = nullptr; });
    std::fill(s.used, s.used + 5, 0);
  }
  return states_[live_states_++].get();
}

dfa_state* regex::nfa_to_dfa() {
  dfa_start_ = nullptr;
  live_states_ = 0;
  if (!nfa_start_) return nullptr;
  dfa_builder builder(*this, index(), *this, nullptr);
  dfa_start_ = builder.run({nfa_start_->index}, {});
  return dfa_start_;
}

bool regex::start_over(const std::vector<int>& matches, std::vector<int>& roots, std::vector<int>& extra) const {
  // The start set is the union of the chosen expressions' entries and their closures. The
  // set's start is the first expression's entry, which also leads to all the others: of it
  // only the node itself and its own expression count.
  roots.clear();
  extra.clear();
  std::vector<nfa_node*> chosen;
  for (const int m : matches) {
    const auto found = entries_.equal_range(m);
    if (found.first == found.second || std::next(found.first) != found.second) return false;
    chosen.push_back(found.first->second);
  }
  std::sort(chosen.begin(), chosen.end());
  if (std::adjacent_find(chosen.begin(), chosen.end()) != chosen.end()) return false;
  for (nfa_node* entry : chosen) {
    if (entry != nfa_start_) {
      roots.push_back(entry->index);
      continue;
    }
    if (entry->labelled() || entry->sol == '^' || entry->eol == '$' || entry->epsilon.empty()) return false;
    extra.push_back(entry->index);
    roots.push_back(entry->epsilon.front()->index);
  }
  return true;
}

bool regex::nfa_to_dfa_over(const regex& source, const std::vector<int>& matches) {
  dfa_start_ = nullptr;
  live_states_ = 0;
  std::vector<int> roots;
  node_set extra;
  if (!source.start_over(matches, roots, extra)) return false;
  if (roots.empty()) return true;
  dfa_builder builder(*this, source.index(), source, &matches);
  dfa_start_ = builder.run(roots, extra);
  return true;
}

std::vector<dfa_state*> regex::reachable_states() const { return walk_from(dfa_start_); }

