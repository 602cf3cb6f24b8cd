// The runtime parser: scanner (longest match with back-up, line anchors, context-aware start
// rows), LR parse loop with its semantic calls, terminal stack, parse tree and traces.
// This file is embedded as text in generated C++ parsers (with parser.h, parser_tables.h and
// token_info.h): it depends on the standard library only and writes only to the given stream.
//
// Tables from outside (a loaded source file) are not trusted: every table index is checked,
// and a table that points outside itself ends the parse as an internal error rather than
// reading out of bounds.

#include "parser.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>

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

std::string parser::fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string result;
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    result.assign(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    result.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&result[0], result.size(), format, again);
    result.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return result;
}

std::string parser::escape_whitespace(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (const char ch : text) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u == '\n') {
      result += "\\n";
    } else if (u == '\t') {
      result += "\\t";
    } else if (u == '\r') {
      result += "\\r";
    } else if (u < 32 || u > 126) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
      result += buffer;
    } else {
      result += ch;
    }
  }
  return result;
}

// ---- construction and tables

parser::parser(std::ostream& out, parser_semantic_fn semantic_function,
               parser_lex_fn lexical_function, const parser_tables* compiled)
    : lex(std::move(lexical_function)),
      semantics(std::move(semantic_function)),
      out_(&out),
      compiled_(compiled) {
  terminal_stack.reserve(128);
  terminal_token.reserve(128);
  init();
}

parser::~parser() { release_terminals(); }

void parser::link() { link(compiled_ ? *compiled_ : parser_tables()); }

void parser::link(const parser_tables& tables) { static_cast<parser_tables&>(*this) = tables; }

void parser::init() {
  c = eof;
  tsp = -1;
  lex_token = -2;
  error.clear();
  opt_whitespace = ws_skip_all;
  opt_transitions = 0;
  opt_parse_tree = 0;
  opt_lex_debug = ldl_nothing;
  link();
  line = ioline = 1;
  ret = 0;
  input = nullptr;
  cpos = 0;
  sol = eol = 0;
  flush_unget_buffer();
  text = std::make_shared<std::string>();
  text->reserve(1000000);
  tin = token_info(text);
}

void parser::destroy() {
  popterm(tsp + 1);
  release_terminals();
  stx.clear();
  init();
}

std::string parser::token_name(int token) const {
  if (!regex_tokens || token < 0 || token >= max_regex_tokens || !regex_tokens[token]) return "";
  return regex_tokens[token];
}

std::string parser::token_string(int token) const {
  if (!string_tokens || token < 0 || token >= max_string_tokens || !string_tokens[token])
    return "";
  return string_tokens[token];
}

std::string parser::printable(int ch) const {
  if (ch == eof) return "EOF";
  if (ch == (regex_lex_SOL >= 0 ? regex_lex_SOL : 256)) return "^SOL";
  if (ch == (regex_lex_EOL >= 0 ? regex_lex_EOL : 257)) return "EOL$";
  if (ch >= 32 && ch <= 126) return std::string(1, static_cast<char>(ch));
  return fmt("\\x%02X", static_cast<unsigned>(ch));
}

// ---- scanner

int parser::set_input_stream(std::istream& in) {
  input = &in;
  flush_unget_buffer();
  tin = token_info();
  // Records of earlier tokens may still share the old text; they keep it.
  if (text && text.use_count() == 1)
    text->clear();
  else
    text = std::make_shared<std::string>();
  ioline = 1;
  cpos = 0;
  empty_at_ = -1;
  empty_run_ = 0;
  tin = token_info(text);
  tin.line_start = tin.line_end = ioline;
  tin.start = cpos;
  tin.end = cpos - 1;
  c = '\n';
  return c = igetc();
}

int parser::igetc() {
  if (c == eof) {
    sol = eol = 0;
    return eof;
  }
  sol = is_eol_char(c);
  if (ubp >= 0) {
    c = static_cast<unsigned char>(ungetbuf[static_cast<std::size_t>(ubp)]);
    ++ubp;
    if (Gflag > 2) *out_ << fmt("[B:%c R:%s] ", c, unget_buffer().c_str());
    if (static_cast<std::size_t>(ubp) >= ungetbuf.size()) flush_unget_buffer();
  } else {
    const int got = input ? input->rdbuf()->sbumpc() : std::char_traits<char>::eof();
    if (got == std::char_traits<char>::eof()) {
      c = eof;
    } else {
      c = static_cast<unsigned char>(std::char_traits<char>::to_char_type(got));
      text->push_back(static_cast<char>(c));
    }
    if (Gflag > 2) *out_ << fmt("[S:%c] ", c);
  }
  ++cpos;
  eol = c == eof || is_eol_char(c);
  if (c == '\n') {
    ++ioline;
    ++line;
  }
  return c;
}

void parser::ungets(const std::string& s) {
  const std::string before = unget_buffer();
  ungetbuf = s + before;
  for (const char ch : s) {
    --cpos;
    if (ch == '\n') {
      --ioline;
      --line;
    }
  }
  ubp = ungetbuf.empty() ? -1 : 0;
  if (Gflag > 1) {
    *out_ << fmt("[ungets: \"%s\", before = \"%s\", ", s.c_str(), before.c_str());
    *out_ << fmt("after = \"%s\"] ", ungetbuf.c_str());
  }
}

void parser::ungets(int ch) { ungets(std::string(1, static_cast<char>(ch))); }

void parser::flush_unget_buffer() {
  ungetbuf.clear();
  ubp = -1;
}

std::string parser::unget_buffer() const {
  return ubp >= 0 ? ungetbuf.substr(static_cast<std::size_t>(ubp)) : std::string();
}

// Completes the line at the end of text so that a message can show it. The characters read
// go behind any pending push-back, so scanning can go on where it stood.
void parser::read_ahead() {
  if (!input || c == eof) return;
  if (!text->empty() && is_eol_char(static_cast<unsigned char>(text->back()))) return;
  std::string more;
  for (;;) {
    const int got = input->rdbuf()->sbumpc();
    if (got == std::char_traits<char>::eof()) break;
    const char ch = std::char_traits<char>::to_char_type(got);
    text->push_back(ch);
    more += ch;
    if (is_eol_char(static_cast<unsigned char>(ch))) break;
  }
  if (more.empty()) return;
  ungetbuf = unget_buffer() + more;
  ubp = 0;
}

std::string parser::input_marker() {
  read_ahead();
  const token_info& info = tsp >= 0 && terminal_token[tsp] ? *terminal_token[tsp] : tin;
  return info.token_line() + "\n" + info.token_mark();
}

bool parser::valid_row(int row) const {
  return regex_lex_state_action && row > 0 && row < regex_lex_max_states &&
         regex_lex_max_actions > 0;
}

// Entry (row, column) of the lexer table; a target outside the table counts as none.
int parser::lex_entry(int row, int column) const {
  if (!valid_row(row) || column < 0 || column >= regex_lex_max_actions) return 0;
  const int t = regex_lex_state_action[static_cast<long>(row) * regex_lex_max_actions + column];
  return t >= regex_lex_max_states ? 0 : t;
}

int parser::lex_match(int row) const {
  if (!regex_lex_state_match || row < 0 || row >= regex_lex_max_states) return 0;
  return regex_lex_state_match[row];
}

int parser::lex_return(int token, const std::string& word) {
  lex_token = token;
  tin.token = token;
  pushterm(word, tin);
  return token;
}

// Takes the current character into word and reads the next one, passing over carriage
// returns, so that none ever ends up in a token's text.
void parser::lex_take(std::string& word, std::vector<int>* taken_at,
                      std::vector<int>* taken_line, const char* trace) {
  word += static_cast<char>(c);
  tin.end = cpos - 1;
  tin.line_end = current_line();
  if (taken_at) taken_at->push_back(tin.end);
  if (taken_line) taken_line->push_back(tin.line_end);
  do {
    igetc();
    if (trace && lex_trace(ldl_characters))
      *out_ << fmt("    %s: c = x%02X '%s'\n", trace, static_cast<unsigned>(c),
                   printable(c).c_str());
  } while (c == '\r');
}

// The scanner walks the lexer rows from the start row (the parser state's context row, or 1),
// taking characters while the row has a transition on them. Every row with a match entry on
// the way is a potential match, remembered with the number of characters taken so far (rq);
// SOL and EOL are pseudo-symbols offered once each at a line start and at a line end or the
// end of input. When the walk stops, the last potential match wins (the longest), and the
// characters taken past it are pushed back as raw text, so that their offsets, line counts
// and skipped carriage returns are read again exactly as before. No match at all makes the
// text from the current character on an unrecognised-input error.
int parser::default_lex(int state) {
  std::string word;
  std::vector<int> taken_at, taken_line;  // offset and line of each character of word
  int getc_count = 0, q = 0, rq = 0, token = -1;
  const int prev_token = lex_token;

  // The token starts at the current character.
  tin.start = cpos > 0 ? cpos - 1 : 0;
  tin.line_start = current_line();
  tin.end = tin.start - 1;
  tin.line_end = tin.line_start;

  if (lex_trace(ldl_return_token)) *out_ << "\n" << "----------------------\n";
  if (lex_trace(ldl_in_out))
    *out_ << fmt("lex:in: sol:%d eol:%d c = x%02X '%s'\n", sol, eol, static_cast<unsigned>(c),
                 printable(c).c_str());

  int row = 1;
  if (context_lex_contexts > 0 && !kflag && context_lex_state && state >= 0 &&
      state < context_lex_max_states) {
    row = context_lex_state[state];
    if (lex_trace(ldl_states))
      *out_ << fmt("lex:init:dfa: using context aware lexer, starting at state %d = dfa %d\n",
                   state, row);
  } else if (lex_trace(ldl_states)) {
    *out_ << fmt("lex:init:dfa: using ordinary lexer, starting at dfa = %d\n", row);
  }
  if (!valid_row(row)) row = 0;

  if (c == eof) {
    if (!sol && !eol) {
      if (lex_trace(ldl_return_token))
        *out_ << "lex:EOF:S0E0: no more input, returning token: EOS\n";
      return lex_return(standard_token_eos, "");
    }
    if (!sol) {
      eol = 0;
      if (lex_trace(ldl_sol_eol)) *out_ << "lex:EOF:S0E1:EOL$: eol consumed\n";
      const int t = lex_entry(row, regex_lex_EOL);
      if (t < 0) {
        if (lex_trace(ldl_transition))
          *out_ << fmt("lex:EOF:S0E1:EOL$-: immediate match to token: %d\n", -t);
        return lex_return(-t, "");
      }
      if (t == 0) {
        if (lex_trace(ldl_info)) *out_ << "lex:EOF:S0E1:EOL$0: no EOL transition\n";
        if (lex_trace(ldl_return_token))
          *out_ << "lex:EOF:S0E1:EOL$0: no more input, returning token: EOS\n";
        return lex_return(standard_token_eos, "");
      }
      if (lex_trace(ldl_transition))
        *out_ << fmt("lex:EOF:S0E1:EOL$+: transition on EOL --> %d\n", t);
      row = t;
    } else if (lex_trace(ldl_return_token)) {
      *out_ << (eol ? "lex:EOF:S1E1: ...\n" : "lex:EOF:S1E0: ...\n");
    }
  }

  if (opt_whitespace == ws_skip_all || opt_whitespace == ws_skip_eol) {
    const bool all = opt_whitespace == ws_skip_all;
    while (c != eof && (all ? is_space_char(c) : is_blank_char(c))) {
      if (lex_trace(ldl_characters))
        *out_ << fmt(all ? "    lex:in:is_space:%02X '%s'\n" : "    lex:in:is_blank:%02X '%s'\n",
                     static_cast<unsigned>(c), printable(c).c_str());
      igetc();
      ++getc_count;
      tin.start = cpos - 1;
      tin.line_start = current_line();
      tin.end = tin.start - 1;
      tin.line_end = tin.line_start;
    }
  }

  while (row != 0) {
    const int m = lex_match(row);
    if (lex_trace(ldl_states))
      *out_ << fmt("lex:entry: s:%+05d m:%+05d sol:%d eol:%d word = \"%s\" c = '%s'\n", row, m,
                   sol, eol, escape_whitespace(word).c_str(), printable(c).c_str());
    if (m != 0) {
      token = m;
      rq = q;
      if (lex_trace(ldl_info))
        *out_ << fmt("lex:match: potential match regex is {%d %s}\n", m,
                     token_string(m).c_str());
      if (lex_trace(ldl_potential_match))
        *out_ << fmt("lex:match: potential match token is {%d %s = \"%s\"}\n", m,
                     token_name(m).c_str(), escape_whitespace(word).c_str());
    }
    if (sol) {
      const int t = lex_entry(row, regex_lex_SOL);
      if (t < 0) {
        token = -t;
        rq = q;
        sol = 0;
        if (lex_trace(ldl_sol_eol)) *out_ << "lex:^SOL: sol consumed\n";
        if (lex_trace(ldl_transition))
          *out_ << fmt("lex:^SOL-: immediate match to token: %d\n", -t);
        break;
      }
      if (t == 0) {
        if (lex_trace(ldl_info)) *out_ << "lex:^SOL0: no SOL transition\n";
      } else {
        row = t;
        sol = 0;
        if (lex_trace(ldl_sol_eol)) *out_ << "lex:^SOL: sol consumed\n";
        if (lex_trace(ldl_transition))
          *out_ << fmt("lex:^SOL+: transition on SOL --> %d\n", t);
        continue;
      }
    }
    if (eol) {
      const int t = lex_entry(row, regex_lex_EOL);
      if (t < 0) {
        token = -t;
        rq = q;
        eol = 0;
        if (lex_trace(ldl_sol_eol)) *out_ << "lex:EOL$: eol consumed\n";
        if (lex_trace(ldl_transition))
          *out_ << fmt("lex:EOL$-: immediate match to token: %d\n", -t);
        break;
      }
      if (t == 0) {
        if (lex_trace(ldl_info)) *out_ << "lex:EOL$0: no EOL transition\n";
      } else {
        row = t;
        eol = 0;
        if (lex_trace(ldl_sol_eol)) *out_ << "lex:EOL$: eol consumed\n";
        if (lex_trace(ldl_transition))
          *out_ << fmt("lex:EOL$+: transition on EOL --> %d\n", t);
        continue;
      }
    }
    if (c == eof) {
      if (lex_trace(ldl_transition)) *out_ << "lex:EOF: break\n";
      break;
    }
    const int t = c < regex_lex_chars ? lex_entry(row, c) : 0;
    if (t < 0) {
      token = -t;
      if (lex_trace(ldl_transition))
        *out_ << fmt("lex:Cto-: immediate match to token: %d {\n", token);
      lex_take(word, &taken_at, &taken_line, "lex:Cto-");
      ++q;
      rq = q;
      if (lex_trace(ldl_transition)) *out_ << "} lex:Cto-: immediate break\n";
      break;
    }
    if (t == 0) {
      if (lex_trace(ldl_transition)) *out_ << "lex:Cto0: break on to dfa == 0\n";
      break;
    }
    if (lex_trace(ldl_transition))
      *out_ << fmt("lex:Cto+: transition on %s to %d {\n", printable(c).c_str(), t);
    lex_take(word, &taken_at, &taken_line, "lex:Cto+");
    ++q;
    if (lex_trace(ldl_transition)) *out_ << "} \n";
    row = t;
  }

  if (lex_trace(ldl_in_out))
    *out_ << fmt("lex:out: sol:%d eol:%d c = x%02X '%s'\n", sol, eol, static_cast<unsigned>(c),
                 printable(c).c_str());

  // A match that takes no character, reached again at the same place for the same token,
  // would be returned forever. When the scan did take characters past it, they are
  // unrecognised input (below).
  const bool empty_again = token >= 0 && getc_count == 0 && rq == 0 && token == prev_token;
  if (empty_again && q == 0) {
    if (lex_trace(ldl_in_out))
      *out_ << fmt("lex:found:loop: loop on token %d detected, sol:%d eol:%d c = x%02X '%s'\n",
                   token, sol, eol, static_cast<unsigned>(c), printable(c).c_str());
    if (c == eof && prev_token != standard_token_eos) {
      if (lex_trace(ldl_return_token))
        *out_ << "lex:found:loop:EOF: at EOF, returning token: EOS\n";
      return lex_return(standard_token_eos, "");
    }
    if (lex_trace(ldl_return_token)) *out_ << "lex:found:loop: returning token: ERROR\n";
    return lex_return(standard_token_error, "");
  }

  // Empty matches of different tokens could also take turns at one place for ever (with
  // context-aware start rows); far more of them than any grammar needs ends that too.
  if (token >= 0 && !empty_again && rq == 0) {
    empty_run_ = tin.start == empty_at_ ? empty_run_ + 1 : 1;
    empty_at_ = tin.start;
    if (empty_run_ > 1000) {
      if (lex_trace(ldl_return_token)) *out_ << "lex:found:loop: returning token: ERROR\n";
      return lex_return(standard_token_error, "");
    }
  } else if (token >= 0 && !empty_again) {
    empty_run_ = 0;
  }

  if (token >= 0 && !empty_again) {
    const int backup = q - rq;
    if (lex_trace(ldl_characters))
      *out_ << "lex:found: "
            << fmt("word = \"%s\", ", escape_whitespace(word).c_str())
            << fmt("c = '%s', ", printable(c).c_str())
            << fmt("backup = q - rq = %d - %d = %d", q, rq, backup) << "\n";
    if (backup > 0) {
      if (lex_trace(ldl_unget))
        *out_ << fmt("lex:found: ungets required, backing up %d chars\n", backup);
      // Push back the raw text after the restored character, through the current one, so
      // that offsets, line counts and skipped carriage returns stay as they were read.
      const int restored = taken_at[static_cast<std::size_t>(rq)];
      const int through = c == eof ? static_cast<int>(text->size()) : cpos;
      ungets(text->substr(static_cast<std::size_t>(restored) + 1,
                          static_cast<std::size_t>(through - restored - 1)));
      c = static_cast<unsigned char>((*text)[static_cast<std::size_t>(restored)]);
      cpos = restored + 1;
      sol = restored == 0 ? 1 : is_eol_char(static_cast<unsigned char>(
                                    (*text)[static_cast<std::size_t>(restored) - 1]));
      eol = is_eol_char(c);
      word.resize(static_cast<std::size_t>(rq));
      if (lex_trace(ldl_characters))
        *out_ << "lex:found: "
              << fmt("word = \"%s\", ", escape_whitespace(word).c_str())
              << fmt("ungetbuf = \"%s\", ", escape_whitespace(unget_buffer()).c_str())
              << fmt("c = '%s', ", printable(c).c_str())
              << fmt("backup = q - rq = %d - %d = %d", q, rq, backup) << "\n";
    } else if (lex_trace(ldl_unget)) {
      *out_ << fmt("lex:found: ungets not required, c = '%s' still valid\n",
                   printable(c).c_str());
    }
    if (rq > 0) {
      tin.end = taken_at[static_cast<std::size_t>(rq) - 1];
      tin.line_end = taken_line[static_cast<std::size_t>(rq) - 1];
    } else {
      tin.end = tin.start - 1;
      tin.line_end = tin.line_start;
    }
    if (lex_trace(ldl_return_token))
      *out_ << fmt("lex:found: sol:%d eol:%d c = x%02X '%s', returning token %d\n", sol, eol,
                   static_cast<unsigned>(c), printable(c).c_str(), token);
    return lex_return(token, word);
  }

  if (c == eof && word.empty()) {
    if (lex_trace(ldl_return_token)) *out_ << "\nlex:EOF: returning token: EOS\n\n";
    return lex_return(standard_token_eos, "");
  }

  // Unrecognised input: what the scan took, the current character and up to 16 more.
  if (c != eof) {
    lex_take(word, nullptr, nullptr, nullptr);
    for (int k = 0; k < 16 && c != eof; ++k) lex_take(word, nullptr, nullptr, nullptr);
    if (c != eof) word += "...";
  }
  if (lex_trace(ldl_return_token)) *out_ << "lex:unrecognised: returning token: ERROR\n";
  return lex_return(standard_token_error, word);
}

int parser::get_token(int state) {
  const int token = lex ? lex(*this, state) : default_lex(state);
  if (tsp < 0 || !terminal_token[tsp]) return token;
  const token_info& info = *terminal_token[tsp];
  if (lex_trace(ldl_tokens)) *out_ << fmt("lex: next token is %s\n", term_str(tsp).c_str());
  if (lex_trace(ldl_token_boundaries))
    *out_ << fmt("lex: tin.line_start = %d, tin.start = %d, tin.line_end = %d, tin.end = %d\n",
                 info.line_start, info.start, info.line_end, info.end);
  if (lex_trace(ldl_input_markers))
    *out_ << info.token_line() << "\n" << info.token_mark() << "\n" << "\n";
  return token;
}

// ---- parse loop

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

// ---- terminal stack

std::string parser::term_str(int sp) const {
  if (sp < 0 || static_cast<std::size_t>(sp) >= terminal_stack.size()) return "{}";
  const token_info* info = static_cast<std::size_t>(sp) < terminal_token.size()
                               ? terminal_token[static_cast<std::size_t>(sp)]
                               : nullptr;
  const int token = info ? info->token : -1;
  return fmt("{%d %s = \"%s\"}", token, token_name(token).c_str(),
             escape_whitespace(terminal_stack[static_cast<std::size_t>(sp)]).c_str());
}

void parser::print_terminal_stack(const char* what) const {
  *out_ << "\n" << "     ----------------------\n" << fmt("    | terminal stack: %s\n", what);
  for (int p = tsp; p >= 0; --p)
    *out_ << "    | " << (p == tsp ? "sp>" : "   ") << fmt("[%2d] = %s", p, term_str(p).c_str())
          << (p == tsp ? "  <== pushterm" : "") << "\n";
  *out_ << "     ----------------------\n";
}

void parser::pushterm(const std::string& text_of_token, const token_info& info) {
  ++tsp;
  const std::size_t at = static_cast<std::size_t>(tsp);
  if (at >= terminal_stack.capacity()) {
    terminal_stack.reserve(at + at / 2 + 2);
    terminal_token.reserve(at + at / 2 + 2);
  }
  if (at >= terminal_stack.size()) {
    terminal_stack.resize(at + 2);
    terminal_token.resize(at + 2, nullptr);
  }
  terminal_stack[at] = text_of_token;
  delete terminal_token[at];
  terminal_token[at] = new token_info(info);
  if (Gflag == 2) *out_ << fmt("pushterm: @tsp[%d] = %s\n", tsp, term_str(tsp).c_str());
  if (Gflag > 2) print_terminal_stack("pushterm");
}

// The one place where a terminal's token_info is freed.
void parser::remove_terminal(int k) {
  const std::size_t at = static_cast<std::size_t>(k);
  const std::string was = Gflag > 1 ? term_str(k) : std::string();
  delete terminal_token[at];
  terminal_token[at] = nullptr;
  terminal_stack[at] = Gflag > 1 ? "<<DELETED:was:" + was + ">>" : std::string();
}

void parser::release_terminals() {
  for (token_info*& info : terminal_token) {
    delete info;
    info = nullptr;
  }
  for (std::string& s : terminal_stack) s.clear();
  tsp = -1;
}

void parser::popterm(int i) {
  if (i < 0) return;
  if (Gflag > 2) {
    const int nsp = tsp - i;
    *out_ << "\n" << "     ----------------------\n"
          << fmt("    | terminal stack: popterm(%d)\n", i);
    for (int p = tsp; p >= 0; --p) {
      bool shown = false;
      *out_ << "    | ";
      if (nsp >= 0 && p == tsp) {
        *out_ << "sp>" << fmt("[%2d] = %s", nsp, term_str(p).c_str());
        shown = true;
      } else {
        *out_ << "   ";
      }
      if (nsp < 0 || (p >= tsp - i && p <= tsp - 1)) {
        *out_ << fmt("       popterm ==> [%2d] = %s", p, term_str(p).c_str());
        shown = true;
      }
      if (!shown) *out_ << fmt("[%2d] = %s", p, term_str(p).c_str());
      *out_ << "\n";
    }
    *out_ << "     ----------------------\n";
  }
  if (i == 0) return;
  if (tsp - i < 0) {
    for (int p = 0; p <= tsp; ++p) {
      if (Gflag == 2) *out_ << fmt("popterm: all @tsp[%d] = %s\n", p, term_str(p).c_str());
      remove_terminal(p);
    }
    tsp = -1;
    return;
  }
  for (int j = i; j >= 1; --j) {
    const int k = tsp - j;
    if (Gflag == 2)
      *out_ << fmt("popterm: @tsp[%d-%d = %d] = %s\n", tsp, j, k, term_str(k).c_str());
    remove_terminal(k);
  }
  const std::size_t from = static_cast<std::size_t>(tsp);
  const std::size_t to = static_cast<std::size_t>(tsp - i);
  terminal_stack[to] = std::move(terminal_stack[from]);
  terminal_stack[from].clear();
  terminal_token[to] = terminal_token[from];
  terminal_token[from] = nullptr;
  tsp -= i;
}

std::string parser::reduction_str(int red, const std::string* lookahead) const {
  std::string s;
  if (productions && red >= 0 && red < max_productions && productions[red]) s = productions[red];
  if (lflag && lookahead)
    s += " . " + (lookahead->empty() ? std::string("EOS") : escape_whitespace(*lookahead));
  return s;
}

std::string parser::arg_str(int argc, const std::string* argv, token_info* const* argt) const {
  std::string s;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = escape_whitespace(argv[i]);
    const token_info* info = argt ? argt[i] : nullptr;
    const int token = info ? info->token : -1;
    if (aflag <= 1) {
      if (i > 0) s += ", ";
      s += fmt("argv[%d] = \"%s\"", i, arg.c_str());
    } else if (aflag == 2) {
      if (i > 0) s += ", ";
      s += fmt("{argv[%d] = \"%s\", argt[%d]->token = %d}", i, arg.c_str(), i, token);
    } else if (aflag == 3) {
      if (i > 0) s += "\n";
      s += fmt("{argv[%d] = \"%s\", argt[%d]->token = %d, regex_tokens[%d] = %s}", i,
               arg.c_str(), i, token, token, token_name(token).c_str());
    } else {
      const std::string indent(6, ' ');
      s += "\n";
      s += indent + fmt("[%d] = {\n", i);
      s += indent + fmt("    argv[%d] = \"%s\"\n", i, arg.c_str());
      s += indent + fmt("    argt[%d] = {\n", i);
      s += indent + fmt("        ->token = %d\n", token);
      s += indent + fmt("            string_tokens[%d] = %s\n", token, token_string(token).c_str());
      s += indent + fmt("             regex_tokens[%d] = %s\n", token, token_name(token).c_str());
      s += indent + fmt("        ->line_start = %d, ->start = %d, ->line_end = %d, ->end = %d\n",
                        info ? info->line_start : 0, info ? info->start : 0,
                        info ? info->line_end : 0, info ? info->end : 0);
      s += indent + "    }\n";
      s += indent + "}";
    }
  }
  return s;
}

// ---- parse tree

void parser::stx_merge(int red, int n) {
  if (Gflag > 2) {
    *out_ << fmt("stx_merge: red = %d, n = %d, stx = ", red, n);
    for (std::size_t k = stx.size(); k-- > 0;)
      *out_ << fmt("{\"%s\", %d} ", stx[k].s.c_str(), stx[k].red);
    *out_ << "\n";
  }
  std::string s;
  bool same_bracket = false;
  for (int k = 0; k < n; ++k) {
    if (stx.empty()) {
      s = "<empty?>" + s;
      same_bracket = false;
      continue;
    }
    parse_tree entry = std::move(stx.back());
    stx.pop_back();
    same_bracket = false;
    if (k == n - 1 && entry.red == red && !entry.s.empty() && entry.s.back() == ']') {
      entry.s.pop_back();
      same_bracket = true;
    }
    s = entry.s + s;
  }
  stx.push_back({same_bracket ? s + "]" : "[" + s + "]", red});
}

void parser::print_parse_tree() {
  std::string tree;
  bool first = true;
  while (!stx.empty()) {
    tree = stx.back().s + (first ? "" : " ") + tree;
    first = false;
    stx.pop_back();
  }
  *out_ << "Parse Tree:\n" << tree << "\n\n";
  if (opt_parse_tree < 2) return;
  for (int level = 1;; ++level) {
    std::string row;
    bool printed = false;
    int depth = 0;
    for (const char ch : tree) {
      if (ch == '[') ++depth;
      if (depth == level) {
        row += ch;
        printed = true;
      } else {
        row += ' ';
      }
      if (ch == ']') --depth;
    }
    *out_ << row << "\n";
    if (!printed) break;
  }
}

void parser::print_productions() {
  if (!productions) return;
  for (int p = 1; p < max_productions; ++p)
    if (productions[p] && productions[p][0]) *out_ << productions[p] << "\n";
}
