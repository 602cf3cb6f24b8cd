// The parse engine's scanner: the quick walk over the lexer rows for the common token, and the
// whole scan (line anchors, the end of input, backing up, empty matches) for every other.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include "engine.h"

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
