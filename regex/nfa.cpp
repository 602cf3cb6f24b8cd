// The NFA half of regex: the semantic actions that build Thompson fragments on the shared
// semantic stack, compiling one expression, joining expressions under one start node, and the
// NFA dump. Nodes belong to the set that compiles them and live as long as it does; a node
// that an action merges away simply stays unused in that storage.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "regex/char_classes.h"
#include "regex/nfa_index.h"
#include "regex/regex.h"
#include "regex/regex_parser.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

// Numbers run on across sets, so they serve for display; a node's place in its own set is index.
int node_counter = 0;  // process-wide, never reset

// Kinds start at 1, so that 0 can stand for an unset element or, in top's message, an empty stack.
enum element_kind { character_element = 1, fragment_element = 2, class_name_element = 3 };

// The kind decides which fields count: value for a character, in and out for a fragment, name for
// a class name.
struct rps_element {
  int kind = 0;
  int value = 0;
  nfa_node* in = nullptr;
  nfa_node* out = nullptr;
  std::string name;
};

// The semantic stack, shared by every compilation; one element is left after a parse.
std::vector<rps_element>& rps() {
  static std::vector<rps_element> stack;
  return stack;
}

// The set whose nfa_compile is running; its storage receives the nodes.
regex* compiling_set = nullptr;

// Clears the stack on entry and on every exit, including an exception, so leftovers of a failed
// parse can't reach the next one. The set pointer is restored, but the stack contents are not
// saved.
struct compiling_scope {
  explicit compiling_scope(regex* set) : previous(compiling_set) {
    compiling_set = set;
    rps().clear();
  }
  ~compiling_scope() {
    compiling_set = previous;
    rps().clear();
  }
  regex* previous;
};

nfa_node* new_epsilon_node() {
  if (!compiling_set) throw_exception("internal error: regex_semantics called outside regex::nfa_compile");
  return compiling_set->new_node();
}

// The sentinel in next means that the target is still open. Null means something else: a node with
// no labelled transition.
nfa_node* new_labelled_node() {
  nfa_node* n = new_epsilon_node();
  n->next = nfa_unassigned();
  return n;
}

// A new successor makes a stored closure stale. The entered flag is what the optional operator
// later reads to detect loops back to a fragment's entry.
void add_epsilon(nfa_node* from, nfa_node* to) {
  from->epsilon.push_back(to);
  from->closure_valid = false;
  to->entered = true;
}

// Fills an open labelled target if there is one and otherwise adds an epsilon edge, so callers can
// extend a fragment without knowing what its last node is.
void link(nfa_node* from, nfa_node* to) {
  if (from->next == nfa_unassigned()) {
    from->next = to;
    to->entered = true;
  } else {
    add_epsilon(from, to);
  }
}

// The reference points into the vector, so a later push or pop may invalidate it. Binary actions
// therefore pop the right operand first and only then take the left one by reference.
rps_element& top(int kind, int reduction) {
  std::vector<rps_element>& s = rps();
  if (s.empty() || s.back().kind != kind)
    throw_exception("internal error: reduction %d expects element kind %d on the semantic stack, found %d", reduction,
                    kind, s.empty() ? 0 : s.back().kind);
  return s.back();
}

rps_element pop(int kind, int reduction) {
  rps_element e = top(kind, reduction);
  rps().pop_back();
  return e;
}

// A character that is no hex digit counts as 0.
int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Turns the top element into a fragment of one new labelled node.
nfa_node* make_labelled_fragment(rps_element& e) {
  nfa_node* n = new_labelled_node();
  e.kind = fragment_element;
  e.in = e.out = n;
  return n;
}

void push_labelled_fragment(nfa_node*& node) {
  rps_element e;
  node = make_labelled_fragment(e);
  rps().push_back(e);
}

// Follows epsilon edges only, so it finds an anchor that can be met before any character is
// consumed: the one in ^a, but not the one in a^. The seen set ends the walk on loops.
bool uses_sol(nfa_node* from) {
  std::vector<nfa_node*> pending{from};
  std::unordered_set<nfa_node*> seen;
  while (!pending.empty()) {
    nfa_node* n = pending.back();
    pending.pop_back();
    if (!seen.insert(n).second) continue;
    if (n->sol == '^') return true;
    for (auto it = n->epsilon.rbegin(); it != n->epsilon.rend(); ++it) pending.push_back(*it);
  }
  return false;
}

// The new node leads to the old entry twice, by its SOL label and by an epsilon edge, so the
// fragment can start with or without SOL. Its next is null rather than the sentinel, hence the
// direct assignment instead of link.
void add_optional_sol(rps_element& x) {
  nfa_node* s = new_epsilon_node();
  s->sol = '^';
  s->next = x.in;
  x.in->entered = true;
  add_epsilon(s, x.in);
  x.in = s;
}

void alternation(int reduction) {
  rps_element b = pop(fragment_element, reduction);
  rps_element& a = top(fragment_element, reduction);
  // Two single labelled nodes become one node for both labels, so a|b|c is one node. Nodes
  // that carry an anchor are kept apart: the closure leaves an anchored node out, or steps
  // over it, as a whole, which would lose the characters of a merged ^|a.
  const bool anchored = a.in->sol == '^' || a.in->eol == '$' || b.in->sol == '^' || b.in->eol == '$';
  if (!anchored && a.in == a.out && b.in == b.out && a.in->epsilon.empty() && b.in->epsilon.empty() &&
      a.in->next == nfa_unassigned() && b.in->next == nfa_unassigned()) {
    // The left node takes over the right node's bytes; '.' marks a byte without a transition and
    // must not overwrite one.
    for (int c = 0; c < 256; ++c)
      if (b.in->label[c] != '.') a.in->label[c] = b.in->label[c];
    return;
  }
  nfa_node* join = a.out;
  // The left exit can serve as the join only if nothing leaves it. After x* it has an edge back
  // into the loop, and joining there would let the other branch enter that loop. In ab|cd|ef the
  // join made for the first bar is reused for the second.
  if (join->next != nullptr || !join->epsilon.empty()) {
    join = new_epsilon_node();
    link(a.out, join);
  }
  link(b.out, join);
  a.out = join;
  nfa_node* split = new_epsilon_node();
  add_epsilon(split, a.in);
  add_epsilon(split, b.in);
  a.in = split;
}

// The order matters: the accepting node closes the exit first, then the optional SOL goes in
// front, and the plain entry node comes last, outside both.
void goal(int reduction, int match) {
  rps_element& x = top(fragment_element, reduction);
  nfa_node* accept = new_epsilon_node();
  accept->match = match;
  link(x.out, accept);
  x.out = accept;
  const regex_options& options = compiling_set->options();
  if (options.sol_prefix_mode == 1) {
    add_optional_sol(x);
  } else if (options.sol_prefix_mode >= 2) {
    // In this mode an expression that can already begin with an anchor gets no second, optional
    // one.
    if (uses_sol(x.in)) {
      DEBUG_PRINTF_IF(options.debug_level > 1, "regex_semantics: match %d uses SOL, leaving it as is\n", match);
    } else {
      DEBUG_PRINTF_IF(options.debug_level > 1, "regex_semantics: match %d doesn't use SOL, adding ^?(...)\n", match);
      add_optional_sol(x);
    }
  }
  // add_regex hangs later expressions on the first one's entry. A fresh node that no loop returns
  // to keeps them from being reached again in the middle of a match.
  nfa_node* entry = new_epsilon_node();
  add_epsilon(entry, x.in);
  x.in = entry;
}

}  // namespace

nfa_node::nfa_node() { std::memset(label, '.', sizeof label); }

// Recognized by address and shared by all sets; it is in no set's storage and has no index there.
nfa_node* nfa_unassigned() {
  static nfa_node sentinel;
  return &sentinel;
}

std::string regex_symbol_text(int symbol) {
  // The anchors are tested before the mask below, which would turn 256 and 257 into bytes 0 and 1.
  if (symbol == regex_sol) return "^SOL";
  if (symbol == regex_eol) return "EOL$";
  if (symbol >= 32 && symbol <= 126) return std::string(1, static_cast<char>(symbol));
  return strf("\\x%02X", symbol & 0xFF);
}

// Runs once per parser reduction and changes the semantic stack. It returns 1 with error set for a
// mistake in the expression and throws when the stack or the reduction number is not as expected.
// The context is the match number, which only the goal reduction uses.
int regex_semantics(int reduction, int argc, const std::string* argv, const int* argt, std::string& error,
                    int context) {
  (void)argv;
  std::vector<rps_element>& s = rps();
  if (reduction >= 41 && reduction <= 160) {
    if (argc < 1) throw_exception("internal error: reduction %d without its character", reduction);
    rps_element e;
    e.kind = character_element;
    e.value = argt[0];
    s.push_back(e);
    return 0;
  }
  switch (reduction) {
    case 34: {
      // Only n, r and t change; any other escaped character stands for itself. Plain token names
      // are escaped only outside letters, digits and underscore, so their own n, r and t never
      // come through here.
      rps_element& e = top(character_element, reduction);
      if (e.value == 'n') e.value = 10;
      else if (e.value == 'r') e.value = 13;
      else if (e.value == 't') e.value = 9;
      return 0;
    }
    case 35: {
      // The second digit is on top. The digits 4 and 1 give 16 * 4 + 1 = 65.
      const int second = pop(character_element, reduction).value;
      rps_element& first = top(character_element, reduction);
      first.value = 16 * hex_value(first.value) + hex_value(second);
      return 0;
    }
    case 29: {
      rps_element& e = top(character_element, reduction);
      e.kind = class_name_element;
      e.name = std::string(1, static_cast<char>(e.value));
      return 0;
    }
    case 30: {
      const int c = pop(character_element, reduction).value;
      rps_element& e = top(class_name_element, reduction);
      // Characters after the seventh are dropped, so the lookup and its error message see at most
      // seven.
      if (e.name.size() < 7) e.name += static_cast<char>(c);
      return 0;
    }
    case 11:
    case 25: {
      rps_element& e = top(character_element, reduction);
      const unsigned char c = static_cast<unsigned char>(e.value);
      // The byte goes through regex_member_byte because a label can't hold '.' as itself: that
      // value means no transition.
      make_labelled_fragment(e)->label[c] = regex_member_byte(c);
      return 0;
    }
    case 12: {
      // An anchor node has an empty byte label. Only its sol or eol field tells what it waits for,
      // but its target is open like that of a character node.
      nfa_node* n = nullptr;
      push_labelled_fragment(n);
      n->sol = '^';
      return 0;
    }
    case 13: {
      nfa_node* n = nullptr;
      push_labelled_fragment(n);
      n->eol = '$';
      return 0;
    }
    case 14: {
      nfa_node* n = nullptr;
      push_labelled_fragment(n);
      std::memcpy(n->label, regex_class_dot, 256);
      return 0;
    }
    case 26: {
      const int upper = pop(character_element, reduction).value;
      rps_element& e = top(character_element, reduction);
      const int lower = e.value;
      nfa_node* n = make_labelled_fragment(e);
      // Both ends are included. A lower end above the upper one runs no pass and leaves the label
      // empty.
      for (int c = lower; c <= upper; ++c) n->label[c] = regex_member_byte(static_cast<unsigned char>(c));
      return 0;
    }
    case 27: {
      rps_element& e = top(class_name_element, reduction);
      const regex_class* found = find_regex_class(e.name);
      if (!found) {
        // Returning 1 makes the compilation fail with this text instead of throwing, as the name
        // comes from the user's expression.
        error = strf("unknown regex character class \"[:%s:]\"", e.name.c_str());
        return 1;
      }
      std::memcpy(make_labelled_fragment(e)->label, found->map, 256);
      return 0;
    }
    case 22: {
      // The union is collected in the left node; the right one drops out of the graph.
      rps_element b = pop(fragment_element, reduction);
      rps_element& a = top(fragment_element, reduction);
      for (int c = 0; c < 256; ++c)
        if (b.in->label[c] != '.') a.in->label[c] = b.in->label[c];
      return 0;
    }
    case 20: {
      // Complements over all 256 bytes, line ends included. It works in place, so the label must
      // hold the whole set by now.
      nfa_node* n = top(fragment_element, reduction).in;
      for (int c = 0; c < 256; ++c)
        n->label[c] = n->label[c] == '.' ? regex_member_byte(static_cast<unsigned char>(c)) : '.';
      return 0;
    }
    case 6: {
      rps_element b = pop(fragment_element, reduction);
      rps_element& a = top(fragment_element, reduction);
      // The right entry becomes the target of the left exit. In ab this fills the open target of a
      // and needs no extra node.
      link(a.out, b.in);
      a.out = b.out;
      return 0;
    }
    case 4:
      alternation(reduction);
      return 0;
    case 8:
    case 9:
    case 10: {
      rps_element& x = top(fragment_element, reduction);
      // The fragment's exit leads to a new node n, which becomes the exit in all three forms.
      // Reduction 8 repeats zero or more times, 9 one or more times, and 10 makes the fragment
      // optional.
      nfa_node* n = new_epsilon_node();
      link(x.out, n);
      if (reduction == 10) {
        // The way around leaves from the entry, unless a loop inside the fragment comes back
        // to the entry (as in (b+a)? or (a*b)?): a way around from there would follow any
        // number of those loops, so it leaves from a new entry before them.
        if (x.in->entered) {
          nfa_node* entry = new_epsilon_node();
          add_epsilon(entry, x.in);
          x.in = entry;
        }
        add_epsilon(x.in, n);
      } else {
        // The edge back to the entry forms the loop. Making n the entry as well allows zero
        // passes; keeping the old entry forces one pass first.
        add_epsilon(n, x.in);
        if (reduction == 8) x.in = n;
      }
      x.out = n;
      return 0;
    }
    case 1:
      goal(reduction, context);
      return 0;
    // These reductions leave the stack as it is: what the next action needs is already on top.
    case 2: case 3: case 5: case 7: case 15: case 16: case 17: case 18: case 19: case 21: case 23: case 24:
    case 28: case 31: case 32: case 33: case 36: case 37: case 38: case 39: case 40:
      return 0;
    default:
      throw_exception("Unhanded or unknown reduction = %d\n", reduction);
  }
}

int regex_default_max_states() {
  // Read once per process, so later changes to the variable have no effect. Unset, empty, trailing
  // text as in "5000x", zero, negative and values above INT_MAX all give 100000.
  static const int limit = [] {
    const char* text = std::getenv("KELP_MAX_STATES");
    if (!text || !*text) return 100000;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value <= 0 || value > INT_MAX) return 100000;
    return static_cast<int>(value);
  }();
  return limit;
}

// An expression as a message names it: cut to 60 characters, with line ends escaped.
std::string regex_message_name(const std::string& text) {
  // The cut is made before escaping, so the shown text can be longer than 60 characters; the count
  // is that of the unescaped text.
  if (text.size() <= 60) return escape_whitespace(text);
  return escape_whitespace(text.substr(0, 60)) + strf("... (%zu characters)", text.size());
}

regex::regex(const regex_options& options) : options_(options) {}
regex::~regex() = default;

nfa_node* regex::new_node() {
  // A set's nodes grow with the text of all its expressions; it may hold ten times the DFA limit.
  const std::size_t node_limit = static_cast<std::size_t>(options_.max_states) * 10;
  if (nodes_.size() >= node_limit)
    throw_exception("expression %s needs more than %zu NFA states (KELP_MAX_STATES raises the limit to ten times its value)",
                    compiling_text_ ? regex_message_name(*compiling_text_).c_str() : "", node_limit);
  // The vector owns the nodes through pointers, so the raw pointers held in edges stay valid when
  // it grows.
  nodes_.push_back(std::make_unique<nfa_node>());
  nfa_node* n = nodes_.back().get();
  n->number = node_counter++;
  // nfa_index addresses its tables by this position, so nodes must not be removed or reordered.
  n->index = static_cast<int>(nodes_.size() - 1);
  return n;
}

nfa_node* regex::nfa_compile(const std::string& text, int match) {
  // The index describes a fixed list of nodes. Dropping it before the parse also covers a failed
  // one, whose nodes stay in storage.
  index_.reset();
  compiling_scope scope(this);
  regex_parser parser(text, regex_semantics, match, options_.debug_level);
  struct naming {  // the expression that the node limit's message names
    naming(const std::string*& slot, const std::string& text) : slot_(slot) { slot_ = &text; }
    ~naming() { slot_ = nullptr; }
    const std::string*& slot_;
  } name(compiling_text_, text);
  const int result = parser.parse();
  if (result != 0) {
    error_code_ = result;
    error_text_ = parser.error();
    return nullptr;
  }
  std::vector<rps_element>& s = rps();
  // A complete parse leaves exactly the goal's fragment. Anything else means that an action and
  // the grammar disagree, so it throws rather than reporting an expression error.
  if (s.size() != 1)
    throw_exception("internal error: parser_stack rps.size() is %d, should be 1", static_cast<int>(s.size()));
  rps_element e = s.back();
  s.pop_back();
  if (e.in == nullptr)
    throw_exception("internal error: regular_expression top of stack after compile, e->in, is NULL\n");
  expressions_[match] = text;
  return e.in;
}

nfa_node* regex::add_regex(const std::string& text, int match) {
  // Zero is taken: on a node and in expression() it means no match.
  if (match <= 0) throw_exception("internal error: match number %d, should be above 0", match);
  nfa_node* entry = nfa_compile(text, match);
  if (!entry) return nullptr;
  entries_.emplace(match, entry);
  // The first expression's entry doubles as the start node, and later entries become its epsilon
  // successors in the order they are added.
  if (!nfa_start_) {
    nfa_start_ = entry;
  } else {
    add_epsilon(nfa_start_, entry);
  }
  return entry;
}

std::string regex::expression(int match) const {
  if (match == 0) return "<no match>";
  const auto found = expressions_.find(match);
  return found == expressions_.end() ? std::string() : found->second;
}

void regex::print_nfa() const {
  print_text("NDFA:\n");
  if (nfa_start_) {
    print("Start %5d", nfa_start_->number);
    if (nfa_start_->match) print_text(" MATCH");
    print_text("\n");
    // A new pass number makes the marks of earlier dumps stale without a walk to clear them.
    ++print_pass_;
    print_nfa_nodes(nfa_start_);
  }
  print_text("\n");
}

void regex::print_nfa_nodes(nfa_node* entry) const {
  // Depth first: a node, then its labelled target, then its epsilon successors in order.
  std::vector<nfa_node*> pending{entry};
  std::string line;
  while (!pending.empty()) {
    nfa_node* n = pending.back();
    pending.pop_back();
    // A node can be pending several times, since it is marked when taken and not when pushed; this
    // test prints it once and ends loops.
    if (!n || n == nfa_unassigned() || n->print_mark == print_pass_) continue;
    n->print_mark = print_pass_;
    if (n->labelled()) {
      line = strf("state %5d on ", n->number);
      for (int c = 0; c < 256; ++c)
        if (n->label[c] != '.') line += regex_symbol_text(c);
      if (n->sol == '^') line += regex_symbol_text(regex_sol);
      if (n->eol == '$') line += regex_symbol_text(regex_eol);
      line += " --> ";
      if (n->next == nfa_unassigned()) {
        line += "awaiting_assignment? ";
      } else {
        line += strf("%d ", n->next->number);
        if (n->next->match) line += strf("MATCH %d", n->next->match);
      }
      line += "\n";
      print_text(line);
    }
    for (nfa_node* e : n->epsilon) {
      line = strf("state %5d on epsilon --> %d ", n->number, e->number);
      if (e->match) line += strf("MATCH %d", e->match);
      line += "\n";
      print_text(line);
    }
    // The stack reverses the order, so successors go on last to first, and the labelled target
    // goes on after them to be taken first.
    for (auto it = n->epsilon.rbegin(); it != n->epsilon.rend(); ++it) pending.push_back(*it);
    if (n->labelled()) pending.push_back(n->next);
  }
}
