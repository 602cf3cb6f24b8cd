// The parse loop is that of the runtime parser without its traces, parse tree and discarded
// productions: shift, or reduce and go to the state for the left-hand side, until only the
// start state remains with the goal and the end of input.
#include "regex/regex_parser.h"

#include "regex/regex_grammar.h"
#include "support/diagnostics.h"
#include "support/text.h"

regex_parser::regex_parser(std::string text, regex_semantic_function semantics, int context, int debug)
    : tables_(regex_builtin_tables()), text_(std::move(text)), semantics_(semantics), context_(context),
      debug_level_(debug) {
  // The expression ends at its first NUL, as a C string would.
  const std::size_t nul = text_.find('\0');
  if (nul != std::string::npos) text_.resize(nul);
}

void regex_parser::read_char() {
  if (after_line_feed_) ++line_;
  after_line_feed_ = false;
  current_offset_ = position_;
  if (position_ >= text_.size()) {
    current_ = -1;
    return;
  }
  current_ = static_cast<unsigned char>(text_[position_++]);
  after_line_feed_ = current_ == '\n';
  DEBUG_PRINTF_IF(debug_level_ > 2, "[%c] ", current_);
}

int regex_parser::lex() {
  token_offset_ = current_offset_;
  token_line_ = line_;
  if (current_ <= 0) {
    pushterm("", tables_.standard_token_eos);
    current_ = 0;
    return tables_.standard_token_eos;
  }
  const int c = current_;
  pushterm(std::string(1, static_cast<char>(c)), c);
  read_char();
  return c;
}

std::string regex_parser::terminal_text(int index) const {
  return strf("{%d %s = \"%s\"}", term_token_[index], regex_token_name(term_token_[index]).c_str(),
              term_text_[index].c_str());
}

void regex_parser::pushterm(const std::string& text, int token) {
  term_text_.push_back(text);
  term_token_.push_back(token);
  DEBUG_PRINTF_IF(debug_level_ > 2, "pushterm: @tsp[%d] = %s\n", tsp(), terminal_text(tsp()).c_str());
}

// Pops the count entries below the top; the top is the lookahead, which stays. Asked for
// more entries than stand below the top, it empties the stack (as the accepting parse does).
void regex_parser::popterm(int count) {
  const int top = tsp();
  if (count <= 0) return;
  if (count > top) {
    for (int p = 0; p <= top; ++p)
      DEBUG_PRINTF_IF(debug_level_ > 2, "popterm: all @tsp[%d] = %s\n", p, terminal_text(p).c_str());
    term_text_.clear();
    term_token_.clear();
    return;
  }
  for (int k = 1; k <= count; ++k)
    DEBUG_PRINTF_IF(debug_level_ > 2, "popterm: @tsp[%d-%d = %d] = %s\n", top, k, top - k, terminal_text(top - k).c_str());
  term_text_.erase(term_text_.end() - 1 - count, term_text_.end() - 1);
  term_token_.erase(term_token_.end() - 1 - count, term_token_.end() - 1);
}

std::string regex_parser::input_marker() const {
  // The line that holds the current token, read to its end; the end of the input shows as \0.
  std::size_t begin = 0;
  if (token_offset_ > 0) {
    const std::size_t previous = text_.rfind('\n', token_offset_ - 1);
    if (previous != std::string::npos) begin = previous + 1;
  }
  const std::size_t line_feed = text_.find('\n', token_offset_);
  const std::size_t end = line_feed == std::string::npos ? text_.size() : line_feed + 1;
  std::string shown = strf("Line %d. ", token_line_);
  std::string marks(shown.size(), ' ');
  for (std::size_t i = begin; i < end; ++i) {
    const std::string cell = escape_whitespace(std::string(1, text_[i]));
    shown += cell;
    marks.append(cell.size(), i == token_offset_ ? '^' : ' ');
  }
  if (line_feed == std::string::npos) {
    shown += "\\0";
    marks += token_offset_ >= text_.size() ? "^^" : "  ";
  }
  return shown + "\n" + marks + "\n";
}

int regex_parser::fail(int code, const std::string& message) {
  error_ = message;
  term_text_.clear();
  term_token_.clear();
  return code;
}

int regex_parser::get_action(int state, int token) const {
  const parser_tables& t = tables_;
  if (state < 0 || state + 1 >= t.max_transition_state_index) return 0;
  const int first = t.transition_state_index[state];
  const int next = t.transition_state_index[state + 1];
  if (first < 0 || next <= first || next > t.max_transition_tokens) return 0;
  const int* tokens = t.transition_tokens + first;
  const int* actions = t.transition_actions + first;
  if (tokens[0] == t.standard_token_any) return actions[0];
  int lo = 0, hi = next - first - 2;  // the run's last entry is its terminator
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (tokens[mid] < token)
      lo = mid + 1;
    else if (tokens[mid] > token)
      hi = mid - 1;
    else
      return actions[mid];
  }
  return 0;
}

// The states that a group's "(" leads to: the targets of a shift on "(" from every state that
// is not reached by a backslash (after one, "(" is an escaped character). Their entries on the
// state stack count the open groups.
const std::vector<char>& regex_parser::group_states() const {
  static const std::vector<char> groups = [this] {
    const parser_tables& t = tables_;
    const int states = t.max_transition_state_index - 1;
    std::vector<char> escaped(static_cast<std::size_t>(states), 0), opens(static_cast<std::size_t>(states), 0);
    for (int s = 0; s < states; ++s) {
      const int target = get_action(s, '\\');
      if (target > 0 && target < states) escaped[target] = 1;
    }
    for (int s = 0; s < states; ++s) {
      const int target = get_action(s, '(');
      if (!escaped[s] && target > 0 && target < states) opens[target] = 1;
    }
    return opens;
  }();
  return groups;
}

int regex_parser::parse() {
  const parser_tables& t = tables_;
  error_.clear();
  term_text_.clear();
  term_token_.clear();
  position_ = 0;
  line_ = 1;
  after_line_feed_ = false;
  read_char();

  const std::vector<char>& opens_group = group_states();
  auto is_group = [&](int state) { return state >= 0 && static_cast<std::size_t>(state) < opens_group.size() && opens_group[state]; };
  int groups = 0;

  std::vector<int> states{1};
  int token = lex();
  int top = token;
  bool shifting = true;
  do {
    if (top == t.standard_token_error)
      return fail(-1, strf("Error: Unrecognised input \"%s\"\n", tsp() < 0 ? "<empty>" : term_text_[tsp()].c_str()) +
                          "\n" + input_marker() + "\n");
    const int action = get_action(states.back(), top);
    if (action > 0) {
      if (is_group(action) && ++groups > max_nesting)
        return fail(-3, strf("Error: Expression nested too deeply, more than %d open parentheses\n", max_nesting) +
                            "\n" + input_marker() + "\n");
      states.push_back(action);
      if (shifting)
        token = lex();
      else
        shifting = true;
      top = token;
    } else if (action < 0) {
      const int red = -action;
      if (red >= t.max_reductions)
        return fail(-3, strf("internal error, reduction %d is not in the table\n", red));
      const reduction& r = t.reductions[red];
      const int argc = r.terminals;
      if (argc > tsp() || static_cast<std::size_t>(r.states) >= states.size())
        return fail(-3, strf("internal error, reduction %d pops %d states and %d terminals of %d and %d\n", red,
                             r.states, argc, static_cast<int>(states.size()) - 1, tsp()));
      for (int i = 0; i < r.states; ++i) {
        if (is_group(states.back())) --groups;
        states.pop_back();
      }
      const int base = tsp() - argc;
      const int result = semantics_(red, argc, &term_text_[base], &term_token_[base], error_, context_);
      if (result != 0) {
        term_text_.clear();
        term_token_.clear();
        return result;
      }
      popterm(argc);
      top = r.token;
      shifting = false;
    } else {
      return fail(-2, strf("Error: Unexpected input \"%s\"\n", escape_whitespace(regex_token_name(token)).c_str()) +
                          "\n" + input_marker() + "\n");
    }
  } while (!(states.size() == 1 && top == t.standard_token_goal && token == t.standard_token_eos));

  if (tsp() != 0) return fail(-3, strf("internal error, tsp == %d, should be 0\n", tsp()));
  popterm(1);  // the end of input
  return 0;
}
