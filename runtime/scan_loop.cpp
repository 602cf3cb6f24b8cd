// The scan loop of the runtime scanner, one loop for its three paths: the traced path of
// default_lex, the quiet path that reads the input buffer, and the quick path for the common
// token that needs no back-up.
//
// The scanner walks the lexer rows from the start row (the parser state's context row, or 1),
// taking characters while the row has a transition on them. Every row with a match entry on
// the way is a potential match, remembered with the number of characters taken so far (rq);
// SOL and EOL are pseudo-symbols offered once each at a line start and at a line end or the
// end of input. When the walk stops, the last potential match wins (the longest), and the
// characters taken past it are pushed back as raw text, so that their offsets, line counts
// and skipped carriage returns are read again exactly as before. No match at all makes the
// text from the current character on an unrecognised-input error.

#include "parser.h"

#include <cstddef>
#include <string>

// The scan loop and the white space before a token, once for every path of the scanner. The
// path is a policy type: it holds the row and the reading position and says what taking a
// character, a potential match, a line anchor or the end of the walk means on that path, with
// the traces where the path has them. scan_white skips the white space of the whitespace
// option; scan_rows walks the rows from p.row until no transition is left, noting each match
// on the way. Both return false when the policy gives up (the quick path, which then leaves
// nothing changed), true otherwise.
template <class P>
bool parser::scan_white(P& p, int mode) {
  if (mode != ws_skip_all && mode != ws_skip_eol) return true;
  if (mode == ws_skip_all) {
    while (!p.at_end() && is_space_char(p.ch))
      if (!p.skip(true)) return false;
  } else {
    while (!p.at_end() && is_blank_char(p.ch))
      if (!p.skip(false)) return false;
  }
  return true;
}

template <class P>
bool parser::scan_rows(P& p) {
  while (p.row != 0) {
    p.enter_row();
    const int step = p.anchors();
    if (step == P::anchor_matched) break;
    if (step == P::anchor_moved) continue;
    if (p.at_end()) {
      p.end_of_input();
      break;
    }
    const int t = p.entry();
    if (t == 0) {
      p.no_transition();
      break;
    }
    if (!p.take(t)) return false;
    if (t < 0) {
      p.immediate(-t);
      break;
    }
    p.move(t);
  }
  return true;
}

// default_lex with every trace: rows by number through lex_entry, characters through igetc
// and lex_take, the SOL and EOL flags of the reader.
struct parser::traced_scan {
  enum { anchor_none, anchor_matched, anchor_moved };
  parser& x;
  lex_scan& s;
  std::string& word;
  int& row;
  int& ch;  // the reader's current character

  traced_scan(parser& owner, lex_scan& scan, std::string& text)
      : x(owner), s(scan), word(text), row(scan.row), ch(owner.c) {}

  bool at_end() const { return ch == eof; }
  bool skip(bool all) {
    if (x.lex_trace(ldl_characters))
      *x.out_ << fmt(all ? "    lex:in:is_space:%02X '%s'\n" : "    lex:in:is_blank:%02X '%s'\n",
                     static_cast<unsigned>(ch), x.printable(ch).c_str());
    x.igetc();
    ++s.getc_count;
    x.tin.start = x.cpos - 1;
    x.tin.line_start = x.current_line();
    x.tin.end = x.tin.start - 1;
    x.tin.line_end = x.tin.line_start;
    return true;
  }
  // A match at q characters: the next character (taken later only if the scan goes on) is
  // the one a back-up restores; the token ends with the last character taken.
  void matched(int token) {
    s.token = token;
    s.rq = s.q;
    s.restored = x.cpos - 1;
    s.match_end = x.tin.end;
    s.match_line_end = x.tin.line_end;
  }
  void enter_row() {
    const int m = x.lex_match(row);
    if (x.lex_trace(ldl_states))
      *x.out_ << fmt("lex:entry: s:%+05d m:%+05d sol:%d eol:%d word = \"%s\" c = '%s'\n", row, m,
                     x.sol, x.eol, escape_whitespace(word).c_str(), x.printable(ch).c_str());
    if (m == 0) return;
    matched(m);
    if (x.lex_trace(ldl_info))
      *x.out_ << fmt("lex:match: potential match regex is {%d %s}\n", m, x.token_string(m).c_str());
    if (x.lex_trace(ldl_potential_match))
      *x.out_ << fmt("lex:match: potential match token is {%d %s = \"%s\"}\n", m,
                     x.token_name(m).c_str(), escape_whitespace(word).c_str());
  }
  // SOL or EOL, while its flag is set: a match on it ends the scan, a transition on it goes
  // on in the row it leads to, and without either the row reads on.
  int anchor(int& flag, int column, const char* tag, const char* lower, const char* upper) {
    if (!flag) return anchor_none;
    const int t = x.lex_entry(row, column);
    if (t == 0) {
      if (x.lex_trace(ldl_info)) *x.out_ << fmt("lex:%s0: no %s transition\n", tag, upper);
      return anchor_none;
    }
    flag = 0;
    if (t < 0) {
      matched(-t);
      if (x.lex_trace(ldl_sol_eol)) *x.out_ << fmt("lex:%s: %s consumed\n", tag, lower);
      if (x.lex_trace(ldl_transition)) *x.out_ << fmt("lex:%s-: immediate match to token: %d\n", tag, -t);
      return anchor_matched;
    }
    row = t;
    if (x.lex_trace(ldl_sol_eol)) *x.out_ << fmt("lex:%s: %s consumed\n", tag, lower);
    if (x.lex_trace(ldl_transition)) *x.out_ << fmt("lex:%s+: transition on %s --> %d\n", tag, upper, t);
    return anchor_moved;
  }
  int anchors() {
    const int step = anchor(x.sol, x.regex_lex_SOL, "^SOL", "sol", "SOL");
    return step != anchor_none ? step : anchor(x.eol, x.regex_lex_EOL, "EOL$", "eol", "EOL");
  }
  void end_of_input() {
    if (x.lex_trace(ldl_transition)) *x.out_ << "lex:EOF: break\n";
  }
  int entry() const { return ch < x.regex_lex_chars ? x.lex_entry(row, ch) : 0; }
  void no_transition() {
    if (x.lex_trace(ldl_transition)) *x.out_ << "lex:Cto0: break on to dfa == 0\n";
  }
  bool take(int t) {
    if (t < 0) {
      if (x.lex_trace(ldl_transition)) *x.out_ << fmt("lex:Cto-: immediate match to token: %d {\n", -t);
      x.lex_take(word, "lex:Cto-");
    } else {
      if (x.lex_trace(ldl_transition))
        *x.out_ << fmt("lex:Cto+: transition on %s to %d {\n", x.printable(ch).c_str(), t);
      x.lex_take(word, "lex:Cto+");
    }
    ++s.q;
    return true;
  }
  void immediate(int token) {
    matched(token);
    if (x.lex_trace(ldl_transition)) *x.out_ << "} lex:Cto-: immediate break\n";
  }
  void move(int t) {
    if (x.lex_trace(ldl_transition)) *x.out_ << "} \n";
    row = t;
  }
};

void parser::scan_traced(lex_scan& s, std::string& word) {
  traced_scan p(*this, s, word);
  (void)scan_white(p, opt_whitespace);
  (void)scan_rows(p);
}

// quiet_lex for what quick_scan leaves: the white space and the scan loop read straight from
// the input buffer with the reader's state in the quiet path. The state that igetc and lex_take would
// leave is written back at the end. A token that ends at its last match, as most do, is pushed
// here; finish_lex does the rest.
int parser::quiet_slow(int start_row) {
  return lexer_.anchored ? quiet_scan<true>(start_row) : quiet_scan<false>(start_row);
}

// The quick path's reading: rows by offset in the cells, characters straight from the buffer;
// it gives up at the end of the buffer and at a carriage return, and has no line anchors.
struct parser::quick_scan_path {
  enum { anchor_none, anchor_matched, anchor_moved };
  const int* cells;
  const int* byte_class;
  std::size_t match_column;
  const unsigned char* p;  // next read
  const unsigned char* stop;
  int ch;
  int new_lines = 0;  // line feeds read
  int row = 0, token = -1;
  const unsigned char* match_at = nullptr;  // p at the last match

  bool at_end() const { return false; }  // the current character is a byte of the buffer
  bool skip(bool) { return read(); }
  bool read() {
    if (p == stop) return false;
    ch = *p++;
    new_lines += ch == '\n';
    return true;
  }
  void enter_row() {
    if (const int m = cells[row + match_column]) {
      token = m;
      match_at = p;
    }
  }
  static int anchors() { return anchor_none; }
  static void end_of_input() {}
  int entry() const { return cells[row + byte_class[ch]]; }
  static void no_transition() {}
  bool take(int) { return read() && ch != '\r'; }
  void immediate(int matched) {
    token = matched;
    match_at = p;
  }
  void move(int t) { row = t; }
};

// The common token of quiet_lex for lexer rows without SOL and EOL transitions, taken from
// the input buffer by a loop that writes nothing: white space, then characters up to the
// longest match, which must end where the rows stop (nothing to back up) and take at least
// one character, all in the buffer and no carriage return after the first character. Then
// the token is pushed, with the reader's state and text as quiet_scan leaves them, and the
// result is the token (> 0); otherwise nothing has changed and the result is 0.
int parser::quick_scan(int start_row) {
  const char* const buffer = in_buffer_.data();
  const std::size_t at = in_pos_;
  // The current character must be the one before at (as it is after a scan).
  if (cpos <= 0 || at == 0 || static_cast<unsigned char>(buffer[at - 1]) != c) return 0;
  const unsigned char* const read_from = reinterpret_cast<const unsigned char*>(buffer) + at;
  const lexer_index& x = lexer_;
  quick_scan_path q{x.cells.data(), x.byte_class, static_cast<std::size_t>(x.classes), read_from,
                    reinterpret_cast<const unsigned char*>(buffer) + in_end_, c};
  if (!scan_white(q, opt_whitespace)) return 0;
  const unsigned char* const first = q.p - 1;  // the token's first character
  q.row = start_row * x.stride;
  if (!scan_rows(q)) return 0;
  const unsigned char* const p = q.p;
  const unsigned char* const match_at = q.match_at;
  const int token = q.token, ch = q.ch, new_lines = q.new_lines;
  if (token < 0 || match_at != p || p == first + 1) return 0;

  // Character i of the buffer is at text offset cpos + (i - read_from); the line that igetc
  // counted while it was current is ioline plus the line feeds read before it.
  auto offset = [&](const unsigned char* i) { return cpos + static_cast<int>(i - read_from); };
  auto line_feeds = [](const unsigned char* from, const unsigned char* to) {
    int n = 0;
    for (const unsigned char* i = from; i < to; ++i) n += *i == '\n';
    return n;
  };
  const unsigned char* const last = p - 2;  // the last character taken
  int before_first = 0, before_last = 0;
  if (new_lines > 0) {
    before_first = first < read_from ? 0 : line_feeds(read_from, first);
    before_last = last < read_from ? 0 : line_feeds(read_from, last);
  }
  tin.start = offset(first);
  tin.line_start = first < read_from ? current_line() : ioline + before_first;
  tin.end = offset(last);
  tin.line_end = last < read_from ? current_line() : ioline + before_last;
  std::string& word = next_word();
  word.clear();
  word.append(reinterpret_cast<const char*>(first), static_cast<std::size_t>(p - 1 - first));
  text->append(reinterpret_cast<const char*>(read_from), static_cast<std::size_t>(p - read_from));
  sol = is_eol_char(*last);
  eol = is_eol_char(ch);
  c = ch;
  cpos = offset(p);
  ioline += new_lines;
  line += new_lines;
  in_pos_ = static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(buffer));
  empty_run_ = 0;
  lex_token = tin.token = token;
  push_word();
  return token;
}

// quiet_lex's reading: rows by offset in the cells, characters from the input buffer with the
// reader's state in members (written back by quiet_scan), the SOL and EOL columns only when
// the rows have them (anchored); without them the line-start and line-end flags only need to
// be right at the end.
template <bool anchored>
struct parser::quiet_scan_path {
  enum { anchor_none, anchor_matched, anchor_moved };
  parser& x;
  std::string& word;
  std::string& all_text;
  const int* cells;
  const int* byte_class;
  std::size_t match_column, sol_class, eol_class;
  const char* buffer;
  std::size_t at, stop;
  int ch, before, pos, io_lines, lines;
  int at_sol, at_eol;
  int getc_count = 0;
  int row = 0, q = 0, end = 0, line_end = 0;
  int token = -1, rq = 0, restored = 0, match_end = 0, match_line_end = 0;

  quiet_scan_path(parser& owner, std::string& text)
      : x(owner), word(text), all_text(*owner.text), cells(owner.lexer_.cells.data()),
        byte_class(owner.lexer_.byte_class), match_column(static_cast<std::size_t>(owner.lexer_.classes)),
        sol_class(static_cast<std::size_t>(owner.lexer_.sol_class)),
        eol_class(static_cast<std::size_t>(owner.lexer_.eol_class)), buffer(owner.in_buffer_.data()),
        at(owner.in_pos_), stop(owner.in_end_), ch(owner.c), before(owner.c), pos(owner.cpos),
        io_lines(owner.ioline), lines(owner.line), at_sol(owner.sol), at_eol(owner.eol) {}

  // igetc for a current character that is not end of input.
  void next() {
    before = ch;
    if (anchored) at_sol = is_eol_char(ch);
    if (at == stop) {
      x.in_pos_ = at;
      const bool more = x.fill_input();
      buffer = x.in_buffer_.data();
      at = x.in_pos_;
      stop = x.in_end_;
      if (!more) ch = eof;
    }
    if (at < stop) {
      ch = static_cast<unsigned char>(buffer[at++]);
      all_text.push_back(static_cast<char>(ch));
    }
    ++pos;
    if (anchored) at_eol = ch == eof || is_eol_char(ch);
    if (ch == '\n') {
      ++io_lines;
      ++lines;
    }
  }
  int line_here() const { return ch == '\n' ? io_lines - 1 : io_lines; }
  bool at_end() const { return ch == eof; }
  bool skip(bool) {
    next();
    ++getc_count;
    return true;
  }
  void matched(int matched_token) {
    token = matched_token;
    rq = q;
    restored = pos - 1;
    match_end = end;
    match_line_end = line_end;
  }
  void enter_row() {
    if (const int m = cells[row + match_column]) matched(m);
  }
  int anchor(int& flag, std::size_t column) {
    if (!anchored || !flag) return anchor_none;
    const int t = cells[row + column];
    if (t == 0) return anchor_none;
    flag = 0;
    if (t < 0) {
      matched(-t);
      return anchor_matched;
    }
    row = t;
    return anchor_moved;
  }
  int anchors() {
    if (!anchored) return anchor_none;
    const int step = anchor(at_sol, sol_class);
    return step != anchor_none ? step : anchor(at_eol, eol_class);
  }
  static void end_of_input() {}
  int entry() const { return cells[row + byte_class[ch]]; }
  static void no_transition() {}
  bool take(int) {
    word.push_back(static_cast<char>(ch));
    end = pos - 1;
    line_end = line_here();
    do next();
    while (ch == '\r');
    ++q;
    return true;
  }
  void immediate(int matched_token) { matched(matched_token); }
  void move(int t) { row = t; }
};

template <bool anchored>
int parser::quiet_scan(int start_row) {
  const int prev_token = lex_token;
  std::string& word = begin_token();
  quiet_scan_path<anchored> p(*this, word);
  (void)scan_white(p, opt_whitespace);
  if (p.getc_count > 0) {
    tin.start = p.pos - 1;
    tin.line_start = p.line_here();
    tin.end = tin.start - 1;
    tin.line_end = tin.line_start;
  }
  p.end = tin.end;
  p.line_end = tin.line_end;
  p.row = start_row * lexer_.stride;
  (void)scan_rows(p);

  in_pos_ = p.at;
  if (!anchored && p.pos != cpos) {
    // Without SOL and EOL transitions the flags are those of the last read.
    p.at_sol = is_eol_char(p.before);
    p.at_eol = p.ch == eof || is_eol_char(p.ch);
  }
  c = p.ch;
  cpos = p.pos;
  ioline = p.io_lines;
  line = p.lines;
  sol = p.at_sol;
  eol = p.at_eol;
  if (p.token >= 0 && p.rq > 0 && p.q == p.rq) {
    empty_run_ = 0;
    tin.end = p.match_end;
    tin.line_end = p.match_line_end;
    lex_token = tin.token = p.token;
    push_word();
    return p.token;
  }
  tin.end = p.end;
  tin.line_end = p.line_end;
  lex_scan scan;
  scan.row = p.row / lexer_.stride;
  scan.q = p.q;
  scan.rq = p.rq;
  scan.token = p.token;
  scan.getc_count = p.getc_count;
  scan.restored = p.restored;
  scan.match_end = p.match_end;
  scan.match_line_end = p.match_line_end;
  return finish_lex(scan, word, prev_token);
}
