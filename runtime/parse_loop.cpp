// The runtime parse loop: shift and reduce over the transition tables, the semantic calls,
// the syntax-error texts, and execute's verdict line.

#include "parser.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {
// The state stack of one parse. Between two tokens the automaton only reduces and goes to
// states, and tables from outside could make it do that for ever. Two patterns prove such a
// loop, and tables that describe an automaton never show either: a state pushed while an entry
// of the same state, pushed since the last token, is still on the stack (the stack would grow
// without end); or a push that repeats an earlier one exactly, the same state onto the same
// untouched entry (the whole stack would come round again).
class parse_state_stack {
 public:
  explicit parse_state_stack(int max_states)
      : pushed_(static_cast<std::size_t>(max_states > 0 ? max_states : 0), 0) {
    entries_.push_back({1, 0, false});
  }
  int top() const { return entries_.back().state; }
  std::size_t size() const { return entries_.size(); }

  // A token was taken: nothing before it can repeat.
  void new_token() {
    for (std::size_t i = entries_.size(); i-- > 0 && entries_[i].since_token;) {
      entries_[i].since_token = false;
      count(entries_[i].state, -1);
    }
    pushes_.clear();
  }
  // False when the push proves an endless loop.
  [[nodiscard]] bool push(int state) {
    const bool known = state >= 0 && static_cast<std::size_t>(state) < pushed_.size();
    const std::pair<std::uint64_t, int> key(entries_.back().stamp, state);
    if (known && (pushed_[static_cast<std::size_t>(state)] > 0 || pushes_.count(key))) return false;
    pushes_.insert(key);
    entries_.push_back({state, ++stamps_, true});
    count(state, 1);
    return true;
  }
  void pop(std::size_t n) {
    for (; n > 0; --n) {
      if (entries_.back().since_token) count(entries_.back().state, -1);
      entries_.pop_back();
    }
  }

 private:
  struct entry {
    int state;
    std::uint64_t stamp;  // which push put it there
    bool since_token;     // pushed since the last token
  };
  void count(int state, int by) {
    if (state >= 0 && static_cast<std::size_t>(state) < pushed_.size())
      pushed_[static_cast<std::size_t>(state)] += by;
  }
  std::vector<entry> entries_;
  std::vector<int> pushed_;  // per state: its entries pushed since the last token
  std::set<std::pair<std::uint64_t, int>> pushes_;  // (stamp below, state) since the last token
  std::uint64_t stamps_ = 0;
};
}  // namespace

int parser::get_action(int from_state, int on_token) const {
  if (!transition_state_index || !transition_tokens || !transition_actions) return 0;
  if (from_state < 0 || from_state + 1 >= max_transition_state_index) return 0;
  const int sin = transition_state_index[from_state];
  const int next = transition_state_index[from_state + 1];
  if (sin < 0 || next <= sin || next > max_transition_tokens || next > max_transition_actions)
    return 0;
  const int* t = transition_tokens + sin;
  const int* a = transition_actions + sin;
  if (t[0] == standard_token_any) return a[0];
  int lo = 0, hi = next - sin - 2;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (t[mid] < on_token)
      lo = mid + 1;
    else if (t[mid] > on_token)
      hi = mid - 1;
    else
      return a[mid];
  }
  return 0;
}

int parser::parse() {
  release_terminals();
  stx.clear();
  error.clear();
  parse_state_stack states(max_transition_state_index);
  int token = get_token(1);
  int top = token;
  bool shifting = true;
  do {
    if (top == standard_token_error) {
      error += fmt("Error: Unrecognised input \"%s\"\n",
                   tsp < 0 ? "<empty>" : escape_whitespace(terminal_stack[tsp]).c_str());
      error += "\n";
      error += input_marker();
      error += "\n";
      return ret = -1;
    }
    const int from = states.top();
    const int action = get_action(from, top);
    if (action > 0) {
      if (opt_transitions)
        *out_ << fmt("state %5d on %4d %s ---> state %d\n", from, top, token_name(top).c_str(),
                     action);
      if (shifting && top != standard_token_eos) states.new_token();
      if (!states.push(action)) {
        error = fmt("internal error, the tables loop in state %d without reading input\n", action);
        return ret = -3;
      }
      if (shifting)
        token = get_token(action);
      else
        shifting = true;
      top = token;
    } else if (action < 0) {
      const int red = -action;
      if (!reductions || red >= max_reductions) {
        error = fmt("internal error, reduction %d is not in the table\n", red);
        return ret = -3;
      }
      const reduction& r = reductions[red];
      int lhs = r.token;
      const int n = r.states;
      const int argc = r.terminals;
      const bool remove_lhs = lhs < 0;
      if (remove_lhs) lhs = -lhs;
      if (argc < 0 || n < 0 || argc > tsp || static_cast<std::size_t>(n) >= states.size()) {
        error = fmt("internal error, reduction %d pops %d states and %d terminals of %d and %d\n",
                    red, n, argc, static_cast<int>(states.size()) - 1, tsp);
        return ret = -3;
      }
      const std::string* argv = terminal_stack.data() + (tsp - argc);
      token_info* const* argt = terminal_token.data() + (tsp - argc);
      states.pop(static_cast<std::size_t>(n));
      const int to = states.top();

      if (opt_parse_tree) {
        if (n == 0) stx.push_back({"", red});
        for (int i = 0; i < argc; ++i) stx.push_back({argv[i], red});
        if (n > 1) stx_merge(red, n);
      }
      if (nflag == 0 || argc > 0) {
        const std::string* lookahead = &argv[argc];
        if (opt_transitions)
          *out_ << fmt("state %5d on %4d %s _o-> state %d ", from, top, token_name(top).c_str(),
                       to)
                << (remove_lhs ? "discard " : "reduce ")
                << fmt("%d: %s\n", red, reduction_str(red, lookahead).c_str());
        if (rflag) *out_ << fmt("%4d: %s\n", red, reduction_str(red, lookahead).c_str());
        if (aflag && argc > 0)
          *out_ << fmt("      terminals: %s\n", arg_str(argc, argv, argt).c_str());
        if (sflag && !stx.empty()) *out_ << fmt("      stx.top: %s\n", stx.back().s.c_str());
      }

      const int result = semantics ? semantics(red, argc, argv, argt, error) : 0;
      if (result != 0) {
        if (error.empty()) error = fmt("Semantic error %d", result);
        return ret = result;
      }

      if (remove_lhs && n == 0) {
        // Nothing popped and nothing pushed: the same step would come again for ever.
        error = fmt("internal error, the tables loop in state %d without reading input\n", from);
        return ret = -3;
      }
      if (remove_lhs) {
        const int lookahead_token = terminal_token[tsp] ? terminal_token[tsp]->token : -1;
        if (lookahead_token != token || Gflag > 1)
          *out_ << fmt("parse: remove_lhs: token = %d %s, terminal_token[tsp=%d] = %d %s\n",
                       token, token_name(token).c_str(), tsp, lookahead_token,
                       token_name(lookahead_token).c_str());
        if (lookahead_token != token)
          *out_ << "THEORY PROVEN FALSE: token != terminal_token[tsp]->token\n";
        top = lookahead_token;
        shifting = true;
        // The discarded text leaves no trace in the tree either: its entry (the one the steps
        // above made of its symbols) goes, so later merges pair the right entries.
        if (opt_parse_tree && !stx.empty()) stx.pop_back();
      } else {
        top = lhs;
        shifting = false;
      }
      popterm(argc);
    } else {
      error += fmt("Error: Unexpected input token: %s\n", token_name(token).c_str());
      error += "\n";
      error += input_marker();
      error += "\n";
      error += "\n";
      if (!eflag) {
        error += fmt("    found:  %s", token_name(token).c_str());
        if (token_string(token) != token_name(token))
          error += fmt(", regex: %s", token_string(token).c_str());
        error += "\n";
        error += "expecting:  ";
        if (transition_state_index && from >= 0 && from + 1 < max_transition_state_index) {
          const int sin = transition_state_index[from];
          const int next = transition_state_index[from + 1];
          for (int i = sin; i >= 0 && i < next - 1 && i < max_transition_tokens; ++i)
            error += fmt("%s ", token_name(transition_tokens[i]).c_str());
        }
        error += "\n";
      }
      return ret = -2;
    }
  } while (!(states.size() == 1 && top == standard_token_goal && token == standard_token_eos));

  if (tsp != 0) {
    error = fmt("internal error, tsp == %d, should be 0\n", tsp);
    return ret = -3;
  }
  popterm(1);
  if (opt_parse_tree) print_parse_tree();
  return ret = 0;
}

int parser::execute(std::istream& in) {
  set_input_stream(in);
  const int r = parse();
  *out_ << "\n";
  if (r != 0) {
    *out_ << fmt("%s: %s\n", program_name.c_str(), error.c_str());
    return r;
  }
  *out_ << fmt("%s: string accepted\n", program_name.c_str());
  return 0;
}
