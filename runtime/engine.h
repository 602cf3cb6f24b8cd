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

// The members' definitions, by subject (each part includes this file; embedded as text, they
// follow it in the same order).
#include "engine_scan.h"
#include "engine_loop.h"
#include "engine_texts.h"
