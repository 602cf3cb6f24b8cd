// The DFA half of regex: subset construction with the line-anchor bypass pairs, renumbering,
// duplicate removal, the lexer table block, the direct matcher and the DFA dump.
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

// Numbers given during construction appear in the traces and are not reset between expressions.
// renumber later replaces them in the states that can be reached.
int state_counter = 0;      // process-wide build numbers of DFA states
// A node counts as visited when its mark equals the current pass. Raising the pass number
// therefore forgets the marks of earlier walks without touching the nodes.
unsigned closure_pass = 0;  // one per closure walk, for the nodes' marks

using node_set = std::map<int, nfa_node*>;  // by node number

// The arguments are evaluated only when the debug level is high enough, so the text for a trace
// costs nothing otherwise. The do-while form makes it one statement, which fits an unbraced if.
#define REGEX_DEBUG(level, ...)                   \
  do {                                            \
    if (debug_level >= (level)) DEBUG_PRINTF(__VA_ARGS__); \
  } while (0)

// The bytes that end a line for the matcher: NUL, line feed and carriage return.
bool is_eol_class(int c) { return c == 0 || c == 10 || c == 13; }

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
    // When a node carries both anchors, one that does not hold is enough to block it, even if the
    // other would let it be stepped over.
    const bool blocked = (has_sol && sm == 0) || (has_eol && em == 0);
    const bool bypass = !blocked && ((has_sol && sm == 1) || (has_eol && em == 1));
    if (blocked || bypass) {
      // One bit for each of the nine mode pairs: modes 1 and 2 give bit 1 * 3 + 2 = 5. A node that
      // is not taken can be reached again with other modes and may then lead elsewhere, so it is
      // walked once per pair. The bits also end loops through such nodes.
      const int modes_bit = 1 << (sm * 3 + em);
      if (n->guard_mark != pass) {
        n->guard_mark = pass;
        n->guard_modes = 0;
      }
      if (n->guard_modes & modes_bit) return;
      n->guard_modes |= modes_bit;
      // A blocked node starts at its first epsilon successor and a bypassed one at its target.
      // Neither is put into the set.
      stack.push_back({n, sm, em, bypass ? -1 : 0});
      return;
    }
    // Marked before its successors are walked, so an epsilon loop that comes back here ends at
    // present.
    n->closure_mark = pass;
    out.emplace(n->number, n);
    stack.push_back({n, sm, em, 0});
  };
  enter(root, sol_mode, eol_mode);
  while (!stack.empty()) {
    // A copy, because enter may push onto the stack and move its frames, which would leave a
    // reference dangling.
    const frame f = stack.back();
    nfa_node* n = f.node;
    if (f.next_child == -1) {
      // Moved on before enter pushes the target's frame, so the walk goes on with the epsilon
      // successors when it returns to this one.
      stack.back().next_child = 0;
      nfa_node* target = n->next;
      if (target && target != nfa_unassigned() && !present(target)) {
        // The anchor is used up by the step over this node, so a second node with the same label
        // straight after it is blocked. The mode of the other anchor stays as it was.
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

// Nodes 3, 5 with a SOL label and 7 matching token 12 give "3.^5.(7:12)". The set is ordered by
// node number, so equal sets give equal text however they were collected, and the text can serve
// as the key for finding states.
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
    // A state can be pushed several times before it is reached; the first visit counts and later
    // copies are skipped here.
    if (!seen.insert(s).second) continue;
    order.push_back(s);
    // Pushed from the highest symbol down, so that the lowest is on top of the stack and is
    // followed first.
    for (int x = regex_symbol_count - 1; x >= 0; --x)
      if (s->transition[x]) pending.push_back(s->transition[x]);
  }
  return order;
}

}  // namespace

// Builds the states of one construction. run makes the start state and close works outwards from
// it, asking table_ whether a set of nodes already has a state. The states belong to the regex,
// and the builder holds plain pointers to them.
class dfa_builder {
 public:
  explicit dfa_builder(regex& set) : set_(set) {}

  dfa_state* run(nfa_node* start);

 private:
  dfa_state* make_state(const node_set& nodes);
  dfa_state* lookup(const std::string& signature) const {
    const auto found = table_.find(signature);
    return found == table_.end() ? nullptr : found->second;
  }
  // Replaces an earlier state with the same signature, so a later lookup finds the newest one.
  // transition_rule relies on this when it makes a second pair for sets that already have states.
  void enter(dfa_state* s) { table_[s->signature] = s; }
  // Also notes the state in created, from which close picks up states that it has not closed
  // through a transition.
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
  std::unordered_map<std::string, dfa_state*> table_;  // signature -> state, one construction
};

// The new state is neither entered in the table nor closed. run needs this, since it compares two
// start candidates before it decides which to enter.
dfa_state* dfa_builder::make_state(const node_set& nodes) {
  dfa_state* s = set_.new_state();
  s->number = ++state_counter;
  s->nodes.reserve(nodes.size());
  for (const auto& entry : nodes) s->nodes.push_back(entry.second);
  s->signature = signature_of(nodes);
  return s;
}

// The old flag affects the trace text and nothing else.
void dfa_builder::assign(dfa_state* d, int x, dfa_state* target, bool old) {
  d->set_transition(x, target);
  REGEX_DEBUG(2, "dfa_close: state %d on %s --> %sstate: %d, sig: %s\n", d->number, regex_symbol_text(x).c_str(),
              old ? "old " : "new ", target->number, target->signature.c_str());
}

// Gives d its successor on x. Equal sets share one state. Otherwise d leads to the state of t0,
// whose SOL transition must lead to the state of t1. An existing t0 state is reused when that slot
// is free for a new t1 state or already leads to the right one; in the other cases a new pair is
// made.
void dfa_builder::transition_rule(dfa_state* d, int x, const node_set& t0, const node_set& t1,
                                  std::vector<dfa_state*>& created) {
  const std::string sig0 = signature_of(t0);
  const std::string sig1 = signature_of(t1);
  // Chooses the wording of the traces; the transitions are built the same way for a character and
  // for SOL.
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
  if (!s0 && !s1) {
    if (sol_pass) {
      REGEX_DEBUG(1, "    dfa_close:SOL:id %d: neither of the new dfas exist\n", d->number);
    } else {
      REGEX_DEBUG(1, "    dfa_close:CHAR:SOL00:id %d: neither of the new dfas exist\n", d->number);
    }
    dfa_state* n0 = make_entered(t0, created);
    dfa_state* n1 = make_entered(t1, created);
    assign(d, x, n0, false);
    n0->set_transition(regex_sol, n1);
  } else if (!s0) {
    if (sol_pass) {
      REGEX_DEBUG(1, "    dfa_close:SOL:id %d: sol0 does not exist, sol1 exists\n", d->number);
    } else {
      REGEX_DEBUG(1, "    dfa_close:CHAR:SOL01:id %d: sol0 does not exist, sol1 exists\n", d->number);
    }
    // The t0 state is new, so its SOL slot can be pointed at the existing t1 state without
    // affecting others.
    dfa_state* n0 = make_entered(t0, created);
    assign(d, x, n0, false);
    n0->set_transition(regex_sol, s1);
  } else if (!s1) {
    if (sol_pass) {
      REGEX_DEBUG(1, "    dfa_close:SOL:id %d: sol0 exists, sol1 does not exist\n", d->number);
    } else {
      REGEX_DEBUG(1, "    dfa_close:CHAR:SOL10:id %d: sol0 exists, sol1 does not exist\n", d->number);
    }
    // With the slot free, the old state gains the SOL step and d can share it.
    if (!s0->transition[regex_sol]) {
      if (sol_pass) {
        REGEX_DEBUG(1, "    dfa_close:SOL:id %d: sol0 character '%s' has no transition, pointing it to new sol1\n",
                    d->number, sol_text.c_str());
      } else {
        REGEX_DEBUG(1, "    dfa_close:CHAR:SOL10:id %d: sol0 character '%s' has no transition, pointing it to new sol1\n",
                    d->number, regex_symbol_text(x).c_str());
      }
      dfa_state* n1 = make_entered(t1, created);
      s0->set_transition(regex_sol, n1);
      assign(d, x, s0, true);
    } else {
      if (sol_pass) {
        REGEX_DEBUG(1, "    dfa_close:SOL: although sol0 exists, sol0 character '%s' does not point to sol1, so "
                       "constructing both\n", sol_text.c_str());
      } else {
        REGEX_DEBUG(1, "    dfa_close:CHAR:SOL10: although sol0 exists, sol0 character '%s' does not point to sol1, so "
                       "constructing both\n", sol_text.c_str());
      }
      // The SOL slot is already in use. Overwriting it would change what the other states leading
      // to s0 can reach, so d gets a pair of its own.
      construct_both = true;
    }
  } else {
    if (sol_pass) {
      REGEX_DEBUG(1, "    dfa_close:SOL:id %d: both of the new dfas exist\n", d->number);
    } else {
      REGEX_DEBUG(1, "    dfa_close:CHAR:SOL11:id %d: both of the new dfas exist\n", d->number);
      const dfa_state* linked = s0->transition[regex_sol];
      REGEX_DEBUG(1, "    dfa_close:CHAR:SOL11:id %d: to_sol0->character[SOL] = %p, id:%d, sig:%s\n", d->number,
                  static_cast<const void*>(linked), linked ? linked->number : 0,
                  linked ? linked->signature.c_str() : "");
    }
    // An earlier step has already built this very pair, so d just joins it.
    if (s0->transition[regex_sol] == s1) {
      if (sol_pass) {
        REGEX_DEBUG(1, "    dfa_close:SOL:id %d: sol0 character '%s' transition already points to sol1, so just "
                       "point dfa to sol0\n", d->number, sol_text.c_str());
      } else {
        REGEX_DEBUG(1, "    dfa_close:CHAR:SOL11:id %d: sol0 character '%s' transition already points to sol1, so just "
                       "point dfa to sol0\n", d->number, sol_text.c_str());
      }
      assign(d, x, s0, true);
    } else {
      if (sol_pass) {
        REGEX_DEBUG(1, "    dfa_close:SOL:id %d: although both of the new dfas exist, sol 0 character '%s' does not "
                       "point to sol1, so constructing both\n", d->number, sol_text.c_str());
      } else {
        REGEX_DEBUG(1, "    dfa_close:CHAR:SOL11:id %d: although both of the new dfas exist, sol0 character '%s' does "
                       "not point to sol1, so constructing both\n", d->number, sol_text.c_str());
      }
      // Also taken when s0 has no SOL transition at all: with both states present, the old one is
      // left as it is.
      construct_both = true;
    }
  }
  if (construct_both) {
    // New states even though states with these signatures exist; the table finds the new
    // ones from now on.
    dfa_state* n0 = make_entered(t0, created);
    dfa_state* n1 = make_entered(t1, created);
    assign(d, x, n0, false);
    n0->set_transition(regex_sol, n1);
  }
}

void dfa_builder::close_transitions(dfa_state* d, std::vector<dfa_state*>& created) {
  // Set before any work, so that a transition leading back to this state does not close it a
  // second time.
  d->closed = true;
  REGEX_DEBUG(2, "dfa_close: closing state %d, sig: %s\n", d->number, d->signature.c_str());

  // Collects the targets for each byte first, because the successor on a byte is the union over
  // the nodes that accept it.
  std::vector<std::vector<nfa_node*>> targets(256);
  std::vector<nfa_node*> sol_targets;
  std::vector<nfa_node*> eol_targets;
  for (nfa_node* n : d->nodes) {
    if (!n->labelled() || n->next == nfa_unassigned()) continue;
    for (int c = 0; c < 256; ++c)
      if (n->label[c] != '.') targets[static_cast<std::size_t>(c)].push_back(n->next);
    // Anchors are zero-width and have symbols of their own, so their targets are kept apart from
    // the byte targets.
    if (n->sol == '^') sol_targets.push_back(n->next);
    if (n->eol == '$') eol_targets.push_back(n->next);
  }
  for (int c = 0; c < 256; ++c) {
    const std::vector<nfa_node*>& on_c = targets[static_cast<std::size_t>(c)];
    if (on_c.empty()) continue;
    node_set t0, t1;
    // Each call adds to the same set, so t0 is the union of the closures, taken as if the next
    // position were not at a line start. The next loop does the same for a line start. Mode 2
    // keeps EOL-labelled nodes in the set, where the EOL step below will find them.
    for (nfa_node* t : on_c) closure(t, 0, 2, t0);
    for (nfa_node* t : on_c) closure(t, 1, 2, t1);
    // No transition if neither set has a node. If t0 alone is empty, a state without nodes is
    // still made, because its SOL step is the way to t1.
    if (t0.empty() && t1.empty()) continue;
    transition_rule(d, c, t0, t1, created);
  }
  if (!sol_targets.empty()) {
    node_set t0, t1;
    for (nfa_node* t : sol_targets) closure(t, 0, 2, t0);
    for (nfa_node* t : sol_targets) closure(t, 1, 2, t1);
    if (!t0.empty() || !t1.empty()) transition_rule(d, regex_sol, t0, t1, created);
  }
  node_set t;
  // Anchored nodes are kept as they are here, so there is one target set and no pair.
  for (nfa_node* target : eol_targets) closure(target, 2, 2, t);
  if (!t.empty()) {
    REGEX_DEBUG(1, "dfa_close:EOL:id %d: requires EOL transitions\n", d->number);
    REGEX_DEBUG(1, "dfa_close:EOL:id %d: sig before: %s\n", d->number, signature_of(t).c_str());
    // Adds what the state could do without the end of line. If node 4 has the EOL label and leads
    // to 5, and plain node 6 is also present, then without epsilon successors the target is "5.6",
    // so taking the EOL step does not lose node 6.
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

// Collects the match ids without repeats in ascending order; the lowest becomes the match of the
// state, and 0 means none. With ids 7 and 4 the list is 4, 7 and the match is 4, so a keyword
// numbered before a general name wins on its own text.
void dfa_builder::collect_matches(dfa_state* d) {
  std::set<int> found;
  for (const nfa_node* n : d->nodes) {
    if (!n->match) continue;
    REGEX_DEBUG(2, "dfa state: %d gets a match from nfa state: %d, match id = %d\n", d->number, n->number, n->match);
    found.insert(n->match);
  }
  d->matches.assign(found.begin(), found.end());
  d->match = d->matches.empty() ? 0 : d->matches.front();
  if (d->matches.size() >= 2 && debug_level >= 2) {
    std::string text = strf("Warning: dfa state: %d, multiple regexes match: \n", d->number);
    for (const int m : d->matches) text += strf("    token %5d %s \n", m, m == d->match ? "match" : "ignored");
    text += "\n";
    DEBUG_PRINTF("%s", text.c_str());
  }
}

// Closes root and what it leads to, depth first. Each frame goes through its four phases in order:
// build the transitions, close their targets, collect the matches, then close created states that
// are still open. A state gets its match here, so one that was not closed would look as if it
// matched nothing.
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
    // Kept as an index, because a push may move the frames; they are reached through stack[top]
    // each time.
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
          // The index moves on before the target is pushed, so the frame resumes at the next
          // symbol when control comes back to it.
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
          // Covers states made for this one that the walk over the transitions did not close.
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
  // Unreachable states stay in the regex with their build numbers and take no number from the
  // sequence.
  const std::unordered_set<dfa_state*> reached(reachable.begin(), reachable.end());
  int number = 1;
  start->number = number++;
  // With a start state, two others that have transitions and two that have none, the numbers are
  // 1, then 2 and 3, then 4 and 5.
  for (const bool with_transitions : {true, false})
    for (const auto& owned : set_.states_) {
      dfa_state* s = owned.get();
      if (s != start && s->has_transitions == with_transitions && reached.count(s)) s->number = number++;
    }
}

dfa_state* dfa_builder::run(nfa_node* start) {
  table_.clear();
  node_set a, b;
  // The start is treated like any successor: a is the set away from a line start and b the set at
  // one.
  closure(start, 0, 2, a);
  closure(start, 1, 2, b);
  dfa_state* s0 = make_state(a);
  dfa_state* s1 = make_state(b);
  if (s0->signature == s1->signature) {
    REGEX_DEBUG(1, "nfa_to_dfa: dfa signatures are the same: %s, constructing sol don't care\n", s0->signature.c_str());
    node_set c;
    // The line start makes no difference here, so the set is rebuilt with SOL-labelled nodes kept
    // as they are. The unused s1 stays in the regex but cannot be reached, so it gets no number.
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
    // Entered before it is closed, so that a transition back to the same set finds this state
    // instead of making another.
    enter(s0);
    close(s0);
    // Looked up after s0 is closed, because that may already have made a state for the same set.
    dfa_state* existing = lookup(s1->signature);
    if (existing) {
      assign(s0, regex_sol, existing, true);
    } else {
      enter(s1);
      assign(s0, regex_sol, s1, false);
      close(s1);
    }
  }
  // Has to wait until both start states are closed, since it numbers what can be reached and asks
  // which states have transitions.
  renumber(s0);
  table_.clear();
  return s0;
}

dfa_state* regex::new_state() {
  // Each state has its own allocation, so pointers to it stay valid while the vector grows.
  states_.push_back(std::make_unique<dfa_state>());
  return states_.back().get();
}

dfa_state* regex::nfa_to_dfa() {
  // Reset before the states are destroyed, so the start pointer does not refer to a dead state if
  // there is no NFA. State pointers from an earlier call become invalid here.
  dfa_start_ = nullptr;
  states_.clear();
  if (!nfa_start_) return nullptr;
  dfa_builder builder(*this);
  dfa_start_ = builder.run(nfa_start_);
  return dfa_start_;
}

std::vector<dfa_state*> regex::reachable_states() const { return walk_from(dfa_start_); }

void dfa_remove_duplicates(std::vector<dfa_state*>& list) {
  // The result is that of comparing each state A, in list order, with every later state in
  // order and merging each equal one at once. An index from content hash to list positions
  // finds the next equal state without the comparisons; hashes follow the redirections.
  const std::size_t n = list.size();
  std::unordered_map<const dfa_state*, std::size_t> position;
  for (std::size_t i = 0; i < n; ++i) position.emplace(list[i], i);
  // Hashes the match and the target pointers, the same fields that same compares, so equal states
  // land in the same bucket.
  auto content_hash = [](const dfa_state* s) {
    std::size_t h = std::hash<int>()(s->match);
    for (const dfa_state* t : s->transition) h = h * 1000003u ^ std::hash<const void*>()(t);
    return h;
  };
  // Targets are compared by pointer, so two states are equal when they lead to the very same
  // states. Merging two states can therefore make their predecessors equal, while two states that
  // each loop to themselves stay apart.
  auto same = [](const dfa_state* a, const dfa_state* b) {
    if (a->match != b->match) return false;
    for (int x = 0; x < regex_symbol_count; ++x)
      if (a->transition[x] != b->transition[x]) return false;
    return true;
  };
  std::vector<std::size_t> hash(n);
  // Positions within a bucket are kept in order, so the next candidate after a given place is
  // found directly.
  std::unordered_map<std::size_t, std::set<std::size_t>> buckets;
  // Lists for each state the positions that lead to it; a position appears once per transition and
  // so may be repeated.
  std::vector<std::vector<std::size_t>> predecessors(n);
  std::vector<bool> alive(n, true);
  for (std::size_t i = 0; i < n; ++i) {
    hash[i] = content_hash(list[i]);
    buckets[hash[i]].insert(i);
    for (const dfa_state* t : list[i]->transition) {
      if (!t) continue;
      const auto p = position.find(t);
      if (p != position.end()) predecessors[p->second].push_back(i);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!alive[i]) continue;
    dfa_state* a = list[i];
    std::size_t scanned = i;
    for (;;) {
      std::size_t duplicate = n;
      // Fetched anew in each round, because a may itself lead to the state just removed, and
      // redirecting that transition changes its hash.
      const std::set<std::size_t>& bucket = buckets[hash[i]];
      // Starts after the last merged position, so places already passed are not tried again for
      // this state. Equal hashes are just a hint, which is why same has the last word.
      for (auto it = bucket.upper_bound(scanned); it != bucket.end(); ++it)
        if (same(a, list[*it])) {
          duplicate = *it;
          break;
        }
      if (duplicate == n) break;
      dfa_state* b = list[duplicate];
      // Marked dead and taken out of its bucket, so that it is not found again as a duplicate of
      // another state.
      alive[duplicate] = false;
      buckets[hash[duplicate]].erase(duplicate);
      std::vector<std::size_t> redirected = std::move(predecessors[duplicate]);
      for (const std::size_t p : redirected) {
        if (!alive[p]) continue;
        dfa_state* s = list[p];
        bool changed = false;
        for (dfa_state*& t : s->transition)
          if (t == b) {
            t = a;
            changed = true;
          }
        // A predecessor listed more than once has no transitions to b left after its first turn.
        if (!changed) continue;
        // The redirected state has new content, so it must move to the bucket of its new hash;
        // left in the old one, it would be missed as a duplicate.
        buckets[hash[p]].erase(p);
        hash[p] = content_hash(s);
        buckets[hash[p]].insert(p);
        predecessors[i].push_back(p);
      }
      if (debug_level > 3) DEBUG_PRINTF("dfa_remove_duplicates: removing: state = %d\n", b->number);
      scanned = duplicate;
    }
  }
  std::vector<dfa_state*> kept;
  for (std::size_t i = 0; i < n; ++i)
    if (alive[i]) kept.push_back(list[i]);
  list.swap(kept);
}

dfa_state* regex::dfa_compress() {
  if (!dfa_start_) return nullptr;
  std::vector<dfa_state*> states = reachable_states();
  if (debug_level > 2) DEBUG_PRINTF("dfa_compress: before: states = %d\n", static_cast<int>(states.size()));
  // The start state comes first in the list and a merge keeps the earlier state, so dfa_start_ is
  // not removed. Removed states remain owned by the regex but can no longer be reached.
  dfa_remove_duplicates(states);
  int number = 1;
  // Numbers follow the walk from the start, so states with and without transitions may now be
  // mixed. dfa_stream_format therefore selects its rows by has_transitions.
  for (dfa_state* s : states) s->number = number++;
  if (debug_level > 2) DEBUG_PRINTF("dfa_compress: after: states = %d\n", static_cast<int>(states.size()));
  return dfa_start_;
}

// Writes the reachable DFA as a flat table with one row for each state that has transitions, and
// one for the start state in any case. Other states need no row, because the entry that leads to
// them carries their match.
void regex::dfa_stream_format(int error_token) {
  tables_.regex_lex_state_action.clear();
  tables_.regex_lex_state_match.clear();
  const std::vector<dfa_state*> reachable = reachable_states();
  // Rows: the start state, then the states with transitions by current number.
  std::map<std::pair<int, std::size_t>, dfa_state*> by_number;
  for (std::size_t i = 0; i < reachable.size(); ++i) {
    // Row 0 means "no row" and is cleared here, as an earlier call may have left a number.
    reachable[i]->row = 0;
    if (reachable[i] != dfa_start_ && reachable[i]->has_transitions)
      by_number.emplace(std::make_pair(reachable[i]->number, i), reachable[i]);
  }
  std::vector<dfa_state*> rows;
  if (dfa_start_) rows.push_back(dfa_start_);
  for (const auto& entry : by_number) rows.push_back(entry.second);
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r]->row = static_cast<int>(r + 1);

  const int row_count = static_cast<int>(rows.size());
  // One more than the rows in use, since row 0 is kept for "no transition" and stays filled with
  // zeros.
  tables_.regex_lex_max_states = row_count + 1;
  tables_.regex_lex_max_actions = regex_symbol_count;
  tables_.regex_lex_chars = 256;
  tables_.regex_lex_SOL = regex_sol;
  tables_.regex_lex_EOL = regex_eol;
  tables_.regex_lex_state_action.assign(static_cast<std::size_t>(row_count + 1) * regex_symbol_count, 0);
  for (const dfa_state* s : rows) {
    for (int x = 0; x < regex_symbol_count; ++x) {
      const dfa_state* t = s->transition[x];
      int entry = 0;
      // A positive entry is the row to go to, a negative one is the token of a state that leads
      // nowhere, and 0 is no transition. A target in row 3 gives 3, and a final state that matches
      // token 12 gives -12.
      if (t && t->has_transitions) {
        // A target with transitions must have received a row above; a number out of range would
        // send the lexer outside the table.
        if (t->row <= 0 || t->row > row_count)
          throw_exception(
              "internal error: regex_lex contains a reference to->id = %d, should be in the range 0 to states = %d",
              t->row, row_count);
        entry = t->row;
      } else if (t) {
        entry = -t->match;
      }
      tables_.regex_lex_state_action[static_cast<std::size_t>(s->row) * regex_symbol_count + x] = entry;
    }
  }
  tables_.regex_lex_state_match.assign(static_cast<std::size_t>(row_count + 1), 0);
  // Row 0 is not a state, so its match slot is free to carry the error token.
  tables_.regex_lex_state_match[0] = error_token;
  for (const dfa_state* s : rows) tables_.regex_lex_state_match[static_cast<std::size_t>(s->row)] = s->match;
}

// Walks the DFA directly over text and prints each step. The result is -1 without a DFA, 0 on a
// byte above 127, and otherwise the match of the state where the walk stops. An embedded NUL ends
// the text, since it is read as a C string.
int regex::match(const std::string& text) {
  if (!dfa_start_) return -1;
  const char* p = text.c_str();
  const dfa_state* s = dfa_start_;
  // Starting with 0, which counts as an end of line, offers the SOL step before the first byte, as
  // after a line feed.
  int c = 0;
  bool at_end = false;  // the terminating NUL has been read; nothing follows it
  for (;;) {
    print("match: s:%03d m:%03d c = '%s'\n", s->number, s->match, regex_symbol_text(c).c_str());
    if (is_eol_class(c) && s->transition[regex_sol]) {
      s = s->transition[regex_sol];
      print("match: s:%03d m:%03d ^SOL\n", s->number, s->match);
    }
    if (at_end) return s->match;
    do {
      c = static_cast<unsigned char>(*p);
      // The pointer stays on the terminating NUL, so the loop does not read beyond the string.
      if (c != 0) ++p;
    } while (c == 13);
    if (c == 0) at_end = true;
    if (c > 127) return 0;
    // The EOL step consumes nothing: the same byte is then tried from the new state.
    if (is_eol_class(c) && s->transition[regex_eol]) {
      s = s->transition[regex_eol];
      print("match: s:%03d m:%03d EOL$\n", s->number, s->match);
    }
    // Text left over does not spoil the match: an expression for "ab" run on "abc" stops at 'c'
    // and returns the match of the state after "ab".
    if (!s->transition[c]) return s->match;
    s = s->transition[c];
  }
}

void regex::print_dfa() const {
  print_text("\n");
  print_text("DFA:\n");
  if (dfa_start_) {
    print("Start %5d", dfa_start_->number);
    if (dfa_start_->match) print(" MATCH %d", dfa_start_->match);
    print_text("\n");
    for (const dfa_state* s : walk_from(dfa_start_)) {
      // One line per target, in the order of the first symbol that leads to it.
      std::vector<const dfa_state*> targets;
      std::vector<std::string> symbols;
      for (int x = 0; x < regex_symbol_count; ++x) {
        const dfa_state* t = s->transition[x];
        if (!t) continue;
        std::size_t k = 0;
        while (k < targets.size() && targets[k] != t) ++k;
        // A target seen for the first time opens a new line; further symbols that lead to it are
        // added to that line. If a and b lead to state 4 and c to state 2, the state prints two
        // lines, the one for 4 first.
        if (k == targets.size()) {
          targets.push_back(t);
          symbols.emplace_back();
        }
        symbols[k] += regex_symbol_text(x);
      }
      for (std::size_t k = 0; k < targets.size(); ++k) {
        std::string line = strf("State %5d on ", s->number) + symbols[k] + strf(" --> %d", targets[k]->number);
        if (targets[k]->match) line += strf(" MATCH %d", targets[k]->match);
        print_text(line + "\n");
      }
    }
  }
  print_text("\n");
}
