// The parse engine: the runtime's scanner and parse loop in one pass over one retained input
// buffer, for a parse without the runtime parser's debugging traces. It gives the same tokens,
// texts, positions, messages and results as the parser class (parser.h) does for such a parse;
// kelp -I runs on it when no trace is asked for, and the embeddable parser always does.
//
// - The input is read once into one buffer (a text given as a whole is not copied at all); a
//   token's text is a view into it, copied only for the rare token whose text is not one piece
//   of the input (carriage returns skipped inside it, or an unrecognised-input text).
// - The tables come prepared (engine_build.h makes them from a parser table set and checks them
//   once): dense action rows where they fit, byte classes for the lexer, every count and target
//   within bounds, so that the loop checks nothing per step but its loop guards.
// - A host type gives the semantic actions; the loop is a template over it, so that a host's
//   reduction is called straight (and one without any costs nothing).
// - Traces of transitions, reductions and tokens (those an embedded parser offers) are written to
//   a stream sink when asked for; errors are texts, as the parser class makes them.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "token_display.h"

// The prepared tables. Counts and arrays as engine_build.h describes them; every array is owned
// elsewhere (compiled in, or an engine_table_data).
struct engine_tables {
  int states = 0;       // parser states 0 .. states - 1
  int token_count = 0;  // tokens 0 .. token_count - 1
  // Actions: with dense, row s at s << shift holds the action on every token below width;
  // without it, the transition runs are searched. any_actions[s] is the action of a state whose
  // run starts with ANY (0 otherwise): every token gets it.
  const int* dense = nullptr;
  unsigned shift = 0;
  int width = 0;
  // The dense rows answer for every token the scanner returns, every left-hand side and the
  // recovery token (all below width), and without a recovery token the error token's column is
  // 0: then the loop looks up no bound.
  bool total = false;
  // Total tables also have pairs: per (state, token), at twice the dense index, the action and,
  // for a reduction, (terminals << 24) | (states popped << 17) | (discarded << 16) | left-hand
  // side, so that the loop has what a reduction pops and goes to with the action itself.
  const int* pairs = nullptr;
  const int* run_index = nullptr;   // states + 1 entries
  const int* run_tokens = nullptr;  // each run closed by its terminator
  const int* run_actions = nullptr;
  const int* any_actions = nullptr;
  // Three ints per production: left-hand side (negated when the production is discarded),
  // states popped, terminals handed to the semantic action.
  const int* reductions = nullptr;
  int reduction_count = 0;
  const unsigned char* on_terminal = nullptr;  // per state: entered on a terminal (recovery)
  // Per production: whether the host's action does anything (null: every one may), so that a
  // production without code costs no call.
  const unsigned char* has_action = nullptr;
  int error_token = -1, eos_token = -1, goal_token = -1, recover_token = -1;
  // Names for messages and traces (entries may be null).
  const char* const* names = nullptr;  // printable token names
  int name_count = 0;
  const char* const* strings = nullptr;  // token names as written
  int string_count = 0;
  const char* const* productions = nullptr;  // production texts
  int production_count = 0;
  // The lexer rows with byte classes: row r at r * stride, an entry t > 0 held as t * stride,
  // t < 0 a match of token -t on the symbol, 0 none; column match_column the row's match (0 =
  // none); sol_column and eol_column the line anchors; rows 1 .. lexer_rows - 1 exist.
  const int* cells = nullptr;
  int stride = 0, match_column = 0, sol_column = 0, eol_column = 0, lexer_rows = 0;
  const int* byte_class = nullptr;  // 256 entries
  // For a small lexer, the rows once more by byte, for the quick scan (no class to look up on
  // the way): byte b of row r at r * 257 + b, an entry t > 0 held as t * 257, the match at 256.
  const int* direct = nullptr;
  bool anchored = false;            // some row has an SOL or EOL entry
  const int* context_rows = nullptr;  // per parser state, its start row (null: row 1 always)
  int context_count = 0;
};

// A token on the terminal stack: its number, where it stands, and its text (text_at >= 0: a
// view of text_size bytes of the input at text_at; otherwise copy ~text_at of the engine).
struct engine_terminal {
  int token = 0;
  int start = 0;       // offset of the first character
  int end = -1;        // offset of the last character; start - 1 for an empty token
  int line_start = 1;  // line of the first character
  int line_end = 1;    // line of the last character
  int text_at = 0, text_size = 0;
};

// Where an engine's traces and messages go: a function and its context (null: nowhere).
struct engine_sink {
  void (*write)(void* context, const char* text, std::size_t size) = nullptr;
  void* context = nullptr;
  void put(const std::string& text) const {
    if (write) write(context, text.data(), text.size());
  }
};

// The source of more input: appends to the buffer what the stream holds ready (at least one
// byte, waiting for it as a plain read does); false at the end of the stream.
struct engine_source {
  bool (*more)(void* context, std::string& buffer) = nullptr;
  void* context = nullptr;
};

// A host without semantic actions.
// table_form: 1 the host's tables are total (engine_tables), 2 they are not, 0 either.
struct engine_no_host {
  static constexpr bool has_actions = false;
  static constexpr int table_form = 0;
};

// What a host may leave out, as static members (absent: kept). A host whose traces is false
// never traces; one whose recovers is false runs only on tables without a recovery token (the
// parse refuses others): the loop is then built without those paths.
template <class Host, class = void>
struct engine_host_traces : std::true_type {};
template <class Host>
struct engine_host_traces<Host, std::void_t<decltype(Host::traces)>> : std::bool_constant<Host::traces> {};
template <class Host, class = void>
struct engine_host_recovers : std::true_type {};
template <class Host>
struct engine_host_recovers<Host, std::void_t<decltype(Host::recovers)>> : std::bool_constant<Host::recovers> {};

class parse_engine;

// The terminals of a reduction for a host's action: texts and records 0 .. argc - 1 from left
// to right, entry argc the lookahead.
class engine_args {
 public:
  engine_args(const parse_engine& e, int first) : e_(&e), first_(first) {}
  inline std::string_view text(int i) const;
  inline const engine_terminal* record(int i) const;
  // argv[i] and argt[i] as the code segments of the other C++ templates write them.
  struct texts {
    const engine_args* a;
    std::string_view operator[](std::size_t i) const { return a->text(static_cast<int>(i)); }
  };
  struct records {
    const engine_args* a;
    const engine_terminal* operator[](std::size_t i) const { return a->record(static_cast<int>(i)); }
  };
  texts argv() const { return texts{this}; }
  records argt() const { return records{this}; }

 private:
  const parse_engine* e_;
  int first_;
};

class parse_engine {
 public:
  static constexpr int eof = -1;
  enum { ws_skip_all = 0, ws_skip_eol = 1, ws_dont_skip = 2 };

  explicit parse_engine(const engine_tables& tables) : t_(&tables) {}

  // Options, as the parser class names them.
  int whitespace = ws_skip_all;
  bool trace_transitions = false;  // opt_transitions
  bool trace_reductions = false;   // rflag
  bool trace_tokens = false;       // the scanner's tokens (lex level 1)
  bool lflag = false;              // the lookahead in reduction texts
  bool eflag = false;              // no "expecting" part in syntax errors
  std::string program_name = "kelp";
  engine_sink out;  // traces, and errors reported while recovering

  // The input: a text, copied once into the engine's buffer, or a buffer that the source fills
  // as the scanner needs more. The first character is read here. (The buffer is a string, so
  // that a byte past its end can always be read: the scan loop reads it as a sentinel.)
  void start(const char* text, std::size_t size) { start(engine_source(), std::string(text, size)); }
  void start(engine_source source, std::string initial = std::string()) {
    owned_ = std::move(initial);
    source_ = source;
    begin_input(owned_.data(), owned_.size());
  }
  // Continues from a reader state (the parser class hands over its stream this way): the
  // buffer holds the text read so far and what is ready after it; cur is the offset of the
  // current character c.
  void resume(engine_source source, std::string buffer, int cur, int c, int ioline, int sol, int eol,
              int seen) {
    owned_ = std::move(buffer);
    source_ = source;
    buf_ = owned_.data();
    size_ = static_cast<int>(owned_.size());
    cur_ = cur;
    c_ = c;
    ioline_ = ioline;
    sol_ = sol;
    eol_ = eol;
    seen_ = seen;
    stale_ = false;
    reset_parse_state();
  }

  // One parse: 0 accepted, -1 unrecognised input, -2 unexpected token, -3 internal error, or a
  // host action's non-zero result; the message is in error.
  template <class Host>
  int parse(Host& host) {
    if constexpr (Host::table_form == 1)
      return run<Host, true>(host);
    else if constexpr (Host::table_form == 2)
      return run<Host, false>(host);
    else
      return t_->total ? run<Host, true>(host) : run<Host, false>(host);
  }

  // The scanner alone (tables with lexer rows only will do): the next token for the given
  // parser state, pushed as the lookahead terminal(tsp); pop_lookahead() takes it off again.
  int scan(int state) { return next_token(state); }
  void pop_lookahead() {
    if (tsp >= 0) --tsp;
  }
  std::string term_str(int sp) const;  // "{token name = \"text\"}" of entry sp

  std::string error;     // message of the last parse
  int ret = 0;           // its result
  int error_state = 0;   // the state of the last unexpected token
  int tsp = -1;          // top of the terminal stack (the lookahead), -1 when empty

  const engine_terminal& terminal(int i) const { return terminals_[static_cast<std::size_t>(i)]; }
  std::string_view text_of(const engine_terminal& r) const {
    if (r.text_at >= 0) return std::string_view(buf_ + r.text_at, static_cast<std::size_t>(r.text_size));
    return own_[static_cast<std::size_t>(~r.text_at)];
  }
  // The input read so far (what messages show).
  std::string_view text_read() {
    fresh();
    return std::string_view(buf_, static_cast<std::size_t>(seen_));
  }
  std::string token_name(int token) const {
    const engine_tables& t = *t_;
    return t.names && token >= 0 && token < t.name_count && t.names[token] ? t.names[token] : "";
  }
  std::string token_string(int token) const {
    const engine_tables& t = *t_;
    return t.strings && token >= 0 && token < t.string_count && t.strings[token] ? t.strings[token] : "";
  }
  // The reader's state, for a caller that goes on with the stream afterwards.
  int current_offset() const { return cur_; }
  int current_char() const { return c_; }
  int io_line() const { return ioline_; }
  int at_sol() {
    fresh();
    return sol_;
  }
  int at_eol() {
    fresh();
    return eol_;
  }
  const std::string& buffer() const { return owned_; }
  // The buffer itself, for a caller that keeps the text once the parse is over; the engine
  // must start again before it scans.
  std::string take_buffer() {
    buf_ = "";
    size_ = 0;
    return std::move(owned_);
  }
  int scanner_token() const { return lex_token_; }
  int empty_offset() const { return empty_at_; }
  int empty_count() const { return empty_run_; }
  void scanner_state(int token, int empty_at, int empty_run) {
    lex_token_ = token;
    empty_at_ = empty_at;
    empty_run_ = empty_run;
  }
  const engine_tables& tables() const { return *t_; }

  static std::string fmt(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 1, 2)))
#endif
      ;
  static std::string escape_whitespace(std::string_view text);

 private:
  static bool is_eol_char(int ch) { return ch == 0 || ch == 10 || ch == 13; }
  static bool is_space_char(int ch) { return (ch >= 9 && ch <= 13) || ch == 32; }
  static bool is_blank_char(int ch) { return ch == 9 || ch == 32; }

  void begin_input(const char* text, std::size_t size) {
    buf_ = text;
    size_ = static_cast<int>(size);
    cur_ = -1;
    seen_ = 0;
    stale_ = false;
    ioline_ = 1;
    c_ = '\n';
    advance();
    reset_parse_state();
  }
  void reset_parse_state() {
    lex_token_ = -2;
    empty_at_ = -1;
    empty_run_ = 0;
    tsp = -1;
    own_.clear();
  }
  int current_line() const { return c_ == '\n' ? ioline_ - 1 : ioline_; }
  // igetc of the parser class for a current character that is not end of input.
  void advance() {
    const int prev = c_;
    ++cur_;
    if (cur_ >= size_ && !more()) {
      c_ = eof;
    } else {
      c_ = static_cast<unsigned char>(buf_[cur_]);
      if (cur_ + 1 > seen_) seen_ = cur_ + 1;
    }
    sol_ = is_eol_char(prev);
    eol_ = c_ == eof || is_eol_char(c_);
    if (c_ == '\n') ++ioline_;
  }
  bool more() {
    if (!source_.more) return false;
    const std::size_t before = owned_.size();
    if (!source_.more(source_.context, owned_) || owned_.size() == before) return false;
    buf_ = owned_.data();
    size_ = static_cast<int>(owned_.size());
    return true;
  }

  // Scanning (the token goes on the terminal stack; the result is its number).
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  int next_token(int state) {
    const engine_tables& t = *t_;
    int row = t.context_rows && state >= 0 && state < t.context_count ? t.context_rows[state] : 1;
    if (row <= 0 || row >= t.lexer_rows) row = 0;
    int token = 0;
    if (!t.anchored && c_ != eof && (whitespace == ws_skip_all || whitespace == ws_skip_eol))
      token = quick_token(row);
    if (token == 0) token = scan_token(row);
    if (trace_tokens) trace_token();
    return token;
  }
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  inline int quick_token(int row);
  template <bool direct>
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  const unsigned char* walk(const unsigned char* p, int& ch, int& token, int& new_lines, int start_row) const;
  int scan_token(int row);
  void push_scanned(engine_terminal& r, const std::string& word);
  void push_terminal(const engine_terminal& r) {
    const std::size_t at = static_cast<std::size_t>(++tsp);
    if (at >= term_room_) {
      terminals_.resize(at + at / 2 + 16);
      term_room_ = terminals_.size();
    }
    terminals_[at] = r;
  }
  // popterm(i) without traces: the entries below the top go, the top moves down.
  void pop_terminals(int i) {
    terminals_[static_cast<std::size_t>(tsp - i)] = terminals_[static_cast<std::size_t>(tsp)];
    tsp -= i;
  }

  // Actions.
  int action_of(int state, int token) const {
    const engine_tables& t = *t_;
    if (t.dense && static_cast<unsigned>(token) < static_cast<unsigned>(t.width))
      return t.dense[(static_cast<std::size_t>(state) << t.shift) + static_cast<std::size_t>(token)];
    return slow_action(state, token);
  }
  int slow_action(int state, int token) const;

  // Messages and traces (out of line: off the hot path).
  int unrecognised_input();
  int unexpected_token(int from, int token);
  int semantic_failure(int result);
  int reduction_overflow(int red, int n, int argc, int states);
  int tables_loop(int state);
  int discarded_lhs(int token);
  int recovery_failed(int failure, bool at_end);
  int recovered_errors(int failure, int errors);
  std::string input_marker();
  void read_ahead();
  std::string reduction_str(int red, const engine_terminal& lookahead) const;
  void trace_shift(int from, int on, int to) const;
  void trace_reduction(int red, int from, int top, int to, bool remove_lhs) const;
  void trace_token() const;
  void report_recovered_error();
  std::size_t recovery_depth(const int* stack, std::size_t depth) const;
  template <class Host>
  int recover(Host& host, const int* stack, std::size_t& depth, std::size_t to, bool discard);
  template <class Host, bool total>
  int run(Host& host);

  const engine_tables* t_;
  const char* buf_ = "";
  int size_ = 0;
  std::string owned_;
  engine_source source_;
  int cur_ = 0, c_ = eof, ioline_ = 1, sol_ = 0, eol_ = 0;
  int seen_ = 0;  // bytes the scanner has read (the parser class's text), but see stale_
  // After quick_token: sol_, eol_ and seen_ are to be made from the position (fresh()).
  bool stale_ = false;
  void fresh() {
    if (!stale_) return;
    stale_ = false;
    sol_ = cur_ == 0 || is_eol_char(static_cast<unsigned char>(buf_[cur_ - 1]));
    eol_ = c_ == eof || is_eol_char(c_);
    if (c_ != eof && cur_ + 1 > seen_) seen_ = cur_ + 1;
  }
  int lex_token_ = -2, empty_at_ = -1, empty_run_ = 0;
  std::vector<engine_terminal> terminals_;
  std::size_t term_room_ = 0;  // terminals_.size(), held apart (no division by the record size)
  std::vector<std::string> own_;  // texts that are not one piece of the input
  std::vector<int> states_;
  friend class engine_args;
};

inline std::string_view engine_args::text(int i) const { return e_->text_of(e_->terminal(first_ + i)); }
inline const engine_terminal* engine_args::record(int i) const { return &e_->terminal(first_ + i); }

// The walk of quick_token: the rows from the start row until no transition is left. The token is
// the match of the row where the walk stops (or of an immediate match): a walk that stops past
// its last match backs up, which scan_token does. The byte after the buffer is the string's NUL,
// read as a sentinel: one test of a byte up to 13 covers the end of the buffer, a carriage
// return (the quick path leaves both to scan_token: the result is null) and a line feed.
template <bool direct>
inline const unsigned char* parse_engine::walk(const unsigned char* p, int& ch, int& token, int& new_lines,
                                               int start_row) const {
  const engine_tables& t = *t_;
  const unsigned char* const stop = reinterpret_cast<const unsigned char*>(buf_) + size_;
  const int* const cells = direct ? t.direct : t.cells;
  const int* const byte_class = t.byte_class;
  const std::size_t stride = direct ? 257 : static_cast<std::size_t>(t.stride);
  const std::size_t match_column = direct ? 256 : static_cast<std::size_t>(t.match_column);
  const int* row = cells + static_cast<std::size_t>(start_row) * stride;
  if (row == cells) return p;
  int c = ch, lines = 0;
  for (;;) {
    const int next = row[direct ? static_cast<std::size_t>(c) : static_cast<std::size_t>(byte_class[c])];
    if (next == 0) {
      token = row[match_column];
      break;
    }
    c = *p++;
    if (c <= '\r') {
      if (p - 1 == stop || c == '\r') return nullptr;
      lines += c == '\n';
    }
    if (next < 0) {
      token = -next;
      break;
    }
    row = cells + next;
  }
  ch = c;
  new_lines += lines;
  return p;
}

// The common token of a lexer without line anchors, taken straight from the buffer: white space,
// then characters up to the longest match, which must end where the rows stop (nothing to back
// up) and take at least one character, all within the buffer and no carriage return after the
// first character. Then the token is pushed and its number (> 0) returned; otherwise nothing has
// changed and the result is 0, for scan_token to do.
inline int parse_engine::quick_token(int start_row) {
  const engine_tables& t = *t_;
  const unsigned char* const base = reinterpret_cast<const unsigned char*>(buf_);
  const unsigned char* p = base + cur_ + 1;  // the next read
  const unsigned char* const stop = base + size_;
  int ch = c_, new_lines = 0;
  if (whitespace == ws_skip_all) {
    while (is_space_char(ch)) {
      if (p == stop) return 0;
      ch = *p++;
      new_lines += ch == '\n';
    }
  } else {
    while (is_blank_char(ch)) {
      if (p == stop) return 0;
      ch = *p++;
      new_lines += ch == '\n';
    }
  }
  const unsigned char* const first = p - 1;
  int token = 0;
  p = t.direct ? walk<true>(p, ch, token, new_lines, start_row) : walk<false>(p, ch, token, new_lines, start_row);
  if (!p) return 0;
  if (token <= 0 || p == first + 1) return 0;
  const int start = static_cast<int>(first - base);
  const int last = static_cast<int>(p - base) - 2;  // the last character taken
  engine_terminal r;
  r.token = token;
  r.start = start;
  r.end = last;
  r.line_start = r.line_end = current_line();
  if (new_lines > 0 || c_ == '\n') {
    // The line of offset k at or after the current character: the line feeds from it to k.
    int line = current_line();
    for (int k = cur_; k < last; ++k) {
      if (k == start) r.line_start = line;
      line += base[k] == '\n';
    }
    if (start == last) r.line_start = line;
    r.line_end = line;
  }
  r.text_at = start;
  r.text_size = last - start + 1;
  // The line flags are those of the last read (fresh() makes them when they are needed), and
  // the text read ends with the current character.
  stale_ = true;
  c_ = ch;
  cur_ = static_cast<int>(p - base) - 1;
  ioline_ += new_lines;
  empty_run_ = 0;
  lex_token_ = token;
  push_terminal(r);
  return token;
}

// The loop of parse: shift and reduce with the host's actions, and error recovery where the
// tables have a recovery token.
template <class Host, bool total>
int parse_engine::run(Host& host) {
  const engine_tables& t = *t_;
  error.clear();
  constexpr bool traces = engine_host_traces<Host>::value, recovers = engine_host_recovers<Host>::value;
  const bool transitions = traces && trace_transitions;
  const bool reduction_traces = traces && (trace_transitions || trace_reductions);
  const int error_token = t.error_token, eos_token = t.eos_token, goal_token = t.goal_token;
  const int recover_token = recovers ? t.recover_token : -1;
  if (!recovers && t.recover_token >= 0) {
    error = "internal error, a host without recovery on tables with a recovery token\n";
    return ret = -3;
  }
  const int* const reductions = t.reductions;
  const unsigned char* const has_action = t.has_action;
  // The dense rows, held here: the loop's stores cannot change them.
  const int* const dense = t.dense;
  const unsigned width = static_cast<unsigned>(t.width);
  const unsigned shift = t.shift;
  auto action = [this, dense, width, shift](int at, int on) {
    if (total || (dense && static_cast<unsigned>(on) < width))
      return dense[(static_cast<std::size_t>(at) << shift) + static_cast<std::size_t>(on)];
    return slow_action(at, on);
  };
  const int* const pairs = t.pairs;
  auto pair = [pairs, shift](int at, int on) {
    return pairs + (((static_cast<std::size_t>(at) << shift) + static_cast<std::size_t>(on)) << 1);
  };

  // The state stack: stack[0 .. depth - 1]; state is the top.
  if (states_.size() < 64) states_.resize(64);
  int* stack = states_.data();
  std::size_t depth = 1, room = states_.size();
  int state = 1;
  stack[0] = state;
  auto push_state = [&](int to) {
    if (depth == room) {
      states_.resize(2 * room);
      stack = states_.data();
      room = states_.size();
    }
    stack[depth++] = state = to;
  };
  // The loop guards of the parser class: tables from outside could reduce or go to states for
  // ever between two tokens.
  const std::uint64_t state_count = static_cast<std::uint64_t>(t.states + 1);
  const std::uint64_t production_count = static_cast<std::uint64_t>(t.reduction_count);
  std::uint64_t reductions_left = 0, depth_bound = 0;
  auto token_taken = [&] {
    depth_bound = depth + state_count + 1;
    reductions_left = (depth + state_count + 2) * (production_count + 2);
  };
  token_taken();
  int token = next_token(1);
  int top = token;
  bool shifting = true;
  int error_status = 0, syntax_errors = 0, first_failure = 0;
  do {
    // (Total tables have no action on the error token without a recovery token: it ends up below.)
    if (!total && top == error_token && recover_token < 0) return unrecognised_input();
    const int from = state;
    int step, info = 0;
    if constexpr (total) {
      const int* const p = pair(from, top);
      step = p[0];
      info = p[1];
    } else {
      step = action(from, top);
    }
    if (step > 0) {
      if (transitions) trace_shift(from, top, step);
      push_state(step);
      if (error_status && shifting) --error_status;
      if (shifting && top != eos_token) {
        token_taken();
      } else if (depth > depth_bound) {
        return tables_loop(step);
      }
      if (shifting)
        token = next_token(step);
      else
        shifting = true;
      top = token;
    } else if (step < 0) {
      const int red = -step;
      if (reductions_left-- == 0) return tables_loop(from);
      int lhs, n, argc;
      bool remove_lhs;
      if constexpr (total) {
        lhs = info & 0xFFFF;
        remove_lhs = (info >> 16 & 1) != 0;
        n = info >> 17 & 0x7F;
        argc = info >> 24;
      } else {
        const int* const r = reductions + 3 * red;
        lhs = r[0];
        n = r[1];
        argc = r[2];
        remove_lhs = lhs < 0;
        if (remove_lhs) lhs = -lhs;
      }
      if (argc > tsp || static_cast<std::size_t>(n) >= depth)
        return reduction_overflow(red, n, argc, static_cast<int>(depth) - 1);
      depth -= static_cast<std::size_t>(n);
      state = stack[depth - 1];
      if (reduction_traces) trace_reduction(red, from, top, state, remove_lhs);
      if constexpr (Host::has_actions) {
        if (!has_action || has_action[red]) {
          const int result = host.reduce(red, argc, engine_args(*this, tsp - argc), error);
          if (result != 0) return semantic_failure(result);
        }
      }
      if (remove_lhs) {
        // Nothing popped and nothing pushed: the same step would come again for ever.
        if (n == 0) return tables_loop(from);
        top = discarded_lhs(token);
        shifting = true;
      } else {
        top = lhs;
        shifting = false;
      }
      if (argc > 0) pop_terminals(argc);
      if (shifting || transitions || (depth == 1 && top == goal_token && token == eos_token)) continue;
      // The step after a reduction goes to the state for the left-hand side: taken here, the
      // same as the next pass of the loop would take it.
      const int to = total ? *pair(state, top) : action(state, top);
      if (to <= 0) continue;
      push_state(to);
      if (depth > depth_bound) return tables_loop(to);
      shifting = true;
      top = token;
    } else {
      if (!recovers || recover_token < 0)
        return total && top == error_token ? unrecognised_input() : unexpected_token(from, token);
      if constexpr (recovers) {
        if (error_status == 0) {
          ++syntax_errors;
          const int failure = token == error_token ? unrecognised_input() : unexpected_token(from, token);
          if (!first_failure) first_failure = failure;
        }
        const bool discard = error_status == 3;
        if (discard && token == eos_token) return recovery_failed(first_failure, true);
        const std::size_t to = recovery_depth(stack, depth);
        if (to == 0) return recovery_failed(first_failure, false);
        report_recovered_error();
        // (A copy of depth goes to recover, so that the loop's own stays in a register.)
        std::size_t left = depth;
        const int target = recover(host, stack, left, to, discard);
        depth = left;
        state = stack[depth - 1];
        push_state(target);
        error_status = 3;
        token_taken();
        // The token after a discarded one is scanned by the whole lexer (the context of state 0).
        if (discard) token = next_token(0);
        top = token;
        shifting = true;
      }
    }
  } while (!(depth == 1 && top == goal_token && token == eos_token));

  if (tsp != 0) {
    error = fmt("internal error, tsp == %d, should be 0\n", tsp);
    return ret = -3;
  }
  tsp = -1;
  if (syntax_errors) return recovered_errors(first_failure, syntax_errors);
  return ret = 0;
}

// Pops the states above depth `to` (the host drops the value of each one entered on a
// non-terminal) and shifts the recovery token, as the parser class does: its terminal goes below
// the lookahead (or on top, when the lookahead was discarded), with the lookahead's position and
// no text. Returns the state that the shift leads to; the caller pushes it.
template <class Host>
int parse_engine::recover(Host& host, const int* stack, std::size_t& depth, std::size_t to, bool discard) {
  const engine_tables& t = *t_;
  engine_terminal where = tsp >= 0 ? terminals_[static_cast<std::size_t>(tsp)] : engine_terminal();
  bool lookahead = tsp >= 0;
  if (discard && lookahead) {
    if (trace_transitions || trace_reductions) out.put(fmt("recover: discard %s\n", term_str(tsp).c_str()));
    --tsp;
    lookahead = false;
  }
  while (depth > to) {
    const int s = stack[depth - 1];
    if (trace_transitions) out.put(fmt("recover: pop state %d\n", s));
    if (t.on_terminal[s]) {
      if (lookahead && tsp >= 1)
        pop_terminals(1);
      else if (!lookahead && tsp >= 0)
        --tsp;
    } else {
      if constexpr (Host::has_actions) host.drop_value();
    }
    --depth;
  }
  const int from = stack[depth - 1];
  const int target = action_of(from, t.recover_token);
  where.token = t.recover_token;
  where.text_at = where.start >= 0 && where.start <= size_ ? where.start : 0;
  where.text_size = 0;
  if (lookahead) {
    const engine_terminal moved = terminals_[static_cast<std::size_t>(tsp)];
    terminals_[static_cast<std::size_t>(tsp)] = where;
    push_terminal(moved);
  } else {
    push_terminal(where);
  }
  if (trace_transitions)
    out.put(fmt("state %5d on %4d %s ---> state %d\n", from, t.recover_token,
                token_name(t.recover_token).c_str(), target));
  if (trace_reductions && !trace_transitions)
    out.put(fmt("recover: state %d shifts %s\n", from, token_name(t.recover_token).c_str()));
  return target;
}

// ---- off the hot path

KELP_COLD inline std::string parse_engine::fmt(const char* format, ...) {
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

KELP_COLD inline std::string parse_engine::escape_whitespace(std::string_view text) {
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

inline int parse_engine::slow_action(int state, int token) const {
  const engine_tables& t = *t_;
  if (const int any = t.any_actions[state]) return any;
  if (t.dense) return 0;  // a token beyond the rows is in no run
  const int sin = t.run_index[state];
  const int* const tokens = t.run_tokens + sin;
  int lo = 0, hi = t.run_index[state + 1] - sin - 2;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (tokens[mid] < token)
      lo = mid + 1;
    else if (tokens[mid] > token)
      hi = mid - 1;
    else
      return t.run_actions[sin + mid];
  }
  return 0;
}

// default_lex of the parser class without traces, for every case that quick_token leaves: the
// start row, line anchors, the end of input, the back-up to the longest match, the guards
// against empty matches, unrecognised input.
inline int parse_engine::scan_token(int row) {
  fresh();
  const engine_tables& t = *t_;
  const int prev_token = lex_token_;
  std::string word;
  engine_terminal r;
  r.start = cur_;
  r.line_start = current_line();
  r.end = r.start - 1;
  r.line_end = r.line_start;
  auto entry = [&](int at_row, int column) {
    if (at_row <= 0 || at_row >= t.lexer_rows) return 0;
    const int e = t.cells[at_row * t.stride + column];
    return e > 0 ? e / t.stride : e;
  };
  auto match = [&](int at_row) { return at_row > 0 && at_row < t.lexer_rows ? t.cells[at_row * t.stride + t.match_column] : 0; };
  auto done = [&](int token, const std::string& text) {
    lex_token_ = r.token = token;
    push_scanned(r, text);
    return token;
  };
  if (c_ == eof) {
    if (!sol_ && !eol_) return done(t.eos_token, std::string());
    if (!sol_) {
      eol_ = 0;
      const int e = entry(row, t.eol_column);
      if (e < 0) return done(-e, std::string());
      if (e == 0) return done(t.eos_token, std::string());
      row = e;
    }
  }
  // The scan: white space, then the rows with every match on the way.
  int q = 0, rq = 0, token = -1, getc_count = 0;
  int restored = 0, restored_line = 0, match_end = 0, match_line_end = 0;
  if (whitespace == ws_skip_all || whitespace == ws_skip_eol) {
    while (c_ != eof && (whitespace == ws_skip_all ? is_space_char(c_) : is_blank_char(c_))) {
      advance();
      ++getc_count;
      r.start = cur_;
      r.line_start = current_line();
      r.end = r.start - 1;
      r.line_end = r.line_start;
    }
  }
  auto matched = [&](int m) {
    token = m;
    rq = q;
    restored = cur_;
    restored_line = ioline_;
    match_end = r.end;
    match_line_end = r.line_end;
  };
  auto take = [&] {
    word += static_cast<char>(c_);
    r.end = cur_;
    r.line_end = current_line();
    do advance();
    while (c_ == '\r');
  };
  while (row != 0) {
    if (const int m = match(row)) matched(m);
    if (sol_) {
      const int e = entry(row, t.sol_column);
      if (e != 0) {
        sol_ = 0;
        if (e < 0) {
          matched(-e);
          break;
        }
        row = e;
        continue;
      }
    }
    if (eol_) {
      const int e = entry(row, t.eol_column);
      if (e != 0) {
        eol_ = 0;
        if (e < 0) {
          matched(-e);
          break;
        }
        row = e;
        continue;
      }
    }
    if (c_ == eof) break;
    const int e = entry(row, t.byte_class[c_]);
    if (e == 0) break;
    take();
    ++q;
    if (e < 0) {
      matched(-e);
      break;
    }
    row = e;
  }

  // A match that takes no character, reached again at the same place for the same token, would
  // be returned for ever; taking turns with other empty matches is cut off after 1000.
  const bool empty_again = token >= 0 && getc_count == 0 && rq == 0 && token == prev_token;
  if (empty_again && q == 0) {
    if (c_ == eof && prev_token != t.eos_token) return done(t.eos_token, std::string());
    return done(t.error_token, std::string());
  }
  if (token >= 0 && !empty_again && rq == 0) {
    empty_run_ = r.start == empty_at_ ? empty_run_ + 1 : 1;
    empty_at_ = r.start;
    if (empty_run_ > 1000) return done(t.error_token, std::string());
  } else if (token >= 0 && !empty_again) {
    empty_run_ = 0;
  }
  if (token >= 0 && !empty_again) {
    if (q > rq) {
      // Back to the character after the match, with its line and line flags.
      cur_ = restored;
      c_ = static_cast<unsigned char>(buf_[restored]);
      ioline_ = restored_line;
      sol_ = restored == 0 ? 1 : is_eol_char(static_cast<unsigned char>(buf_[restored - 1]));
      eol_ = is_eol_char(c_);
      word.resize(static_cast<std::size_t>(rq));
    }
    if (rq > 0) {
      r.end = match_end;
      r.line_end = match_line_end;
    } else {
      r.end = r.start - 1;
      r.line_end = r.line_start;
    }
    return done(token, word);
  }
  if (c_ == eof && word.empty()) return done(t.eos_token, std::string());
  // Unrecognised input: what the scan took, the current character and up to 16 more.
  if (c_ != eof) {
    take();
    for (int k = 0; k < 16 && c_ != eof; ++k) take();
    if (c_ != eof) word += "...";
  }
  return done(t.error_token, word);
}

// Pushes a token that scan_token made: its text a view when it is the piece of input at the
// token's start, a copy otherwise.
inline void parse_engine::push_scanned(engine_terminal& r, const std::string& word) {
  const std::size_t n = word.size();
  if (r.start >= 0 && r.start <= size_ && n <= static_cast<std::size_t>(size_ - r.start) &&
      (n == 0 || std::memcmp(buf_ + r.start, word.data(), n) == 0)) {
    r.text_at = r.start;
  } else {
    r.text_at = ~static_cast<int>(own_.size());
    own_.push_back(word);
  }
  r.text_size = static_cast<int>(n);
  push_terminal(r);
}

KELP_COLD inline int parse_engine::unrecognised_input() {
  error += fmt("Error: Unrecognised input \"%s\"\n",
               tsp < 0 ? "<empty>" : escape_whitespace(text_of(terminal(tsp))).c_str());
  error += "\n";
  error += input_marker();
  error += "\n";
  return ret = -1;
}

KELP_COLD inline int parse_engine::unexpected_token(int from, int token) {
  const engine_tables& t = *t_;
  error_state = from;
  error += fmt("Error: Unexpected input token: %s\n", token_name(token).c_str());
  error += "\n";
  error += input_marker();
  error += "\n";
  error += "\n";
  if (!eflag) {
    error += fmt("    found:  %s", token_name(token).c_str());
    if (token_string(token) != token_name(token)) error += fmt(", regex: %s", token_string(token).c_str());
    error += "\n";
    error += "expecting:  ";
    if (from >= 0 && from < t.states)
      for (int i = t.run_index[from]; i < t.run_index[from + 1] - 1; ++i)
        error += fmt("%s ", token_name(t.run_tokens[i]).c_str());
    error += "\n";
  }
  return ret = -2;
}

KELP_COLD inline int parse_engine::semantic_failure(int result) {
  if (error.empty()) error = fmt("Semantic error %d", result);
  return ret = result;
}

KELP_COLD inline int parse_engine::reduction_overflow(int red, int n, int argc, int states) {
  error = fmt("internal error, reduction %d pops %d states and %d terminals of %d and %d\n", red, n, argc,
              states, tsp);
  return ret = -3;
}

KELP_COLD inline int parse_engine::tables_loop(int state) {
  error = fmt("internal error, the tables loop in state %d without reading input\n", state);
  return ret = -3;
}

// The token of the lookahead after a discarding reduction, which must be the token read.
KELP_COLD inline int parse_engine::discarded_lhs(int token) {
  const int lookahead_token = tsp >= 0 ? terminal(tsp).token : -1;
  if (lookahead_token != token) {
    out.put(fmt("parse: remove_lhs: token = %d %s, terminal_token[tsp=%d] = %d %s\n", token,
                token_name(token).c_str(), tsp, lookahead_token, token_name(lookahead_token).c_str()));
    out.put("THEORY PROVEN FALSE: token != terminal_token[tsp]->token\n");
  }
  return lookahead_token;
}

KELP_COLD inline int parse_engine::recovery_failed(int failure, bool at_end) {
  if (at_end && error.empty()) error = "Error: end of input while recovering from a syntax error\n";
  return ret = failure;
}

KELP_COLD inline int parse_engine::recovered_errors(int failure, int errors) {
  error = fmt("Error: %d syntax error%s\n", errors, errors == 1 ? "" : "s");
  return ret = failure;
}

// The error is reported as it happens; the parse goes on.
KELP_COLD inline void parse_engine::report_recovered_error() {
  if (error.empty()) return;
  out.put("\n" + fmt("%s: %s\n", program_name.c_str(), error.c_str()));
  error.clear();
}

KELP_COLD inline std::size_t parse_engine::recovery_depth(const int* stack, std::size_t depth) const {
  for (std::size_t d = depth; d > 0; --d)
    if (action_of(stack[d - 1], t_->recover_token) > 0) return d;
  return 0;
}

// Completes the line at the end of the text read so that a message can show it.
KELP_COLD inline void parse_engine::read_ahead() {
  fresh();
  if (c_ == eof) return;
  if (seen_ > 0 && is_eol_char(static_cast<unsigned char>(buf_[seen_ - 1]))) return;
  while (seen_ < size_ || more()) {
    const int ch = static_cast<unsigned char>(buf_[seen_++]);
    if (is_eol_char(ch)) break;
  }
}

KELP_COLD inline std::string parse_engine::input_marker() {
  read_ahead();
  fresh();
  const engine_terminal r = tsp >= 0 ? terminal(tsp) : engine_terminal();
  return token_display_line(buf_, seen_, r.start, r.end, r.line_start) + "\n" +
         token_display_mark(buf_, seen_, r.start, r.end, r.line_start);
}

KELP_COLD inline std::string parse_engine::term_str(int sp) const {
  if (sp < 0 || sp > tsp) return "{}";
  const engine_terminal& r = terminal(sp);
  return fmt("{%d %s = \"%s\"}", r.token, token_name(r.token).c_str(), escape_whitespace(text_of(r)).c_str());
}

KELP_COLD inline std::string parse_engine::reduction_str(int red, const engine_terminal& lookahead) const {
  const engine_tables& t = *t_;
  std::string s;
  if (t.productions && red >= 0 && red < t.production_count && t.productions[red]) s = t.productions[red];
  if (lflag) {
    const std::string_view text = text_of(lookahead);
    s += " . " + (text.empty() ? std::string("EOS") : escape_whitespace(text));
  }
  return s;
}

KELP_COLD inline void parse_engine::trace_shift(int from, int on, int to) const {
  out.put(fmt("state %5d on %4d %s ---> state %d\n", from, on, token_name(on).c_str(), to));
}

KELP_COLD inline void parse_engine::trace_reduction(int red, int from, int top, int to, bool remove_lhs) const {
  const engine_terminal& lookahead = terminal(tsp);
  if (trace_transitions)
    out.put(fmt("state %5d on %4d %s _o-> state %d ", from, top, token_name(top).c_str(), to) +
            (remove_lhs ? "discard " : "reduce ") + fmt("%d: %s\n", red, reduction_str(red, lookahead).c_str()));
  if (trace_reductions) out.put(fmt("%4d: %s\n", red, reduction_str(red, lookahead).c_str()));
}

KELP_COLD inline void parse_engine::trace_token() const {
  if (tsp >= 0) out.put(fmt("lex: next token is %s\n", term_str(tsp).c_str()));
}
