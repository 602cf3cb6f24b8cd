// The runtime scanner: the character reader with line tracking and push-back, and the
// table-driven longest-match scanner with line anchors and context-aware start rows around
// the scan loop of scan_loop.cpp: the start row, the end of a token and its back-up.

#include "parser.h"

#include <map>
#include <string>
#include <vector>

int parser::set_input_stream(std::istream& in) {
  input = &in;
  flush_unget_buffer();
  in_pos_ = in_end_ = 0;
  tin = token_info();
  for (std::size_t i = static_cast<std::size_t>(tsp + 1); i < infos_.size(); ++i)
    infos_[i]->text.reset();
  // Records of earlier tokens may still share the old text; they keep it.
  if (text && text.use_count() == 1)
    text->clear();
  else
    text = std::make_shared<std::string>();
  // Room for the rest of a stream that knows its size (a file, a string), so that the text
  // is not copied as it grows.
  if (std::streambuf* buffer = in.rdbuf()) {
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here != std::streampos(-1)) {
      const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
      buffer->pubseekpos(here, std::ios::in);
      if (end != std::streampos(-1) && end > here) {
        const auto rest = static_cast<unsigned long long>(end - here);
        if (rest < text->max_size() - text->size())
          text->reserve(text->size() + static_cast<std::size_t>(rest));
      }
    }
  }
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
    c = read_byte();
    if (c != eof) text->push_back(static_cast<char>(c));
    if (Gflag > 2) {
      // The end of input is no character: it shows as EOF rather than as a stray byte.
      if (c == eof)
        *out_ << "[S:" << printable(c) << "] ";
      else
        *out_ << fmt("[S:%c] ", c);
    }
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

// Takes the next block of the stream into the input buffer: as much as the stream holds ready
// (the rest of a file or string), at most the buffer's size; with nothing ready, one
// character, waiting for it as a plain read does. False at the end of the stream.
bool parser::fill_input() {
  in_pos_ = in_end_ = 0;
  std::streambuf* const buffer = input ? input->rdbuf() : nullptr;
  if (!buffer) return false;
  if (in_buffer_.empty()) in_buffer_.resize(std::size_t{1} << 16);
  const std::streamsize room = static_cast<std::streamsize>(in_buffer_.size());
  const std::streamsize ready = buffer->in_avail();
  std::streamsize got = ready > 0 ? buffer->sgetn(in_buffer_.data(), ready < room ? ready : room) : 0;
  if (got <= 0) {
    const int one = buffer->sbumpc();
    if (one == std::char_traits<char>::eof()) return false;
    in_buffer_[0] = std::char_traits<char>::to_char_type(one);
    got = 1;
  }
  in_end_ = static_cast<std::size_t>(got);
  return true;
}

// The next character of the stream (0-255), or eof.
int parser::read_byte() {
  if (in_pos_ == in_end_ && !fill_input()) return eof;
  return static_cast<unsigned char>(in_buffer_[in_pos_++]);
}

// Completes the line at the end of text so that a message can show it. The characters read
// go behind any pending push-back, so scanning can go on where it stood.
void parser::read_ahead() {
  if (!input || c == eof) return;
  if (!text->empty() && is_eol_char(static_cast<unsigned char>(text->back()))) return;
  std::string more;
  for (;;) {
    const int got = read_byte();
    if (got == eof) break;
    const char ch = static_cast<char>(got);
    text->push_back(ch);
    more += ch;
    if (is_eol_char(got)) break;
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

void parser::build_lexer_index() {
  lexer_index& x = lexer_;
  x = lexer_index();
  x.state_action = regex_lex_state_action;
  x.state_match = regex_lex_state_match;
  x.max_states = regex_lex_max_states;
  x.max_actions = regex_lex_max_actions;
  x.chars = regex_lex_chars;
  x.sol = regex_lex_SOL;
  x.eol = regex_lex_EOL;
  x.built = true;
  if (!valid_row(1)) return;
  const std::size_t rows = static_cast<std::size_t>(regex_lex_max_states);
  const std::size_t columns = static_cast<std::size_t>(regex_lex_max_actions);
  if (const lexer_index_data* made = prebuilt_lexer_) {
    if (made->state_action == regex_lex_state_action && made->state_match == regex_lex_state_match &&
        made->rows == regex_lex_max_states && made->columns == regex_lex_max_actions) {
      x.rows = regex_lex_max_states;
      x.classes = made->classes;
      x.stride = made->stride;
      x.class_of.assign(made->class_of, made->class_of + columns);
      x.cells.assign(made->cells, made->cells + rows * static_cast<std::size_t>(made->stride));
      for (int b = 0; b < 256; ++b) x.byte_class[b] = made->byte_class[b];
      x.sol_class = made->sol_class;
      x.eol_class = made->eol_class;
      x.anchored = made->anchored;
      return;
    }
  }
  auto entry = [this, columns](std::size_t row, std::size_t column) {
    const int t = regex_lex_state_action[row * columns + column];
    return t >= regex_lex_max_states ? 0 : t;
  };
  // Row 0 is never entered: the columns are compared over rows 1 on. The last class holds
  // zeros only, for what no column gives.
  std::map<std::vector<int>, int> classes;
  x.class_of.resize(columns);
  std::vector<int> column_entries(rows - 1);
  for (std::size_t column = 0; column < columns; ++column) {
    for (std::size_t row = 1; row < rows; ++row) column_entries[row - 1] = entry(row, column);
    const int next = static_cast<int>(classes.size());
    x.class_of[column] = classes.emplace(column_entries, next).first->second;
  }
  const int zero_class = static_cast<int>(classes.size());
  const std::size_t stride = classes.size() + 2;  // the classes, the zero class, the match
  x.rows = regex_lex_max_states;
  x.classes = zero_class + 1;
  x.stride = static_cast<int>(stride);
  x.cells.assign(rows * stride, 0);
  for (std::size_t row = 1; row < rows; ++row) {
    int* const cell_row = x.cells.data() + row * stride;
    for (std::size_t column = 0; column < columns; ++column) {
      const int t = entry(row, column);
      cell_row[x.class_of[column]] = t > 0 ? t * x.stride : t;
    }
    if (regex_lex_state_match) cell_row[x.classes] = regex_lex_state_match[row];
  }
  auto class_of_column = [&](int column) {
    return column >= 0 && column < regex_lex_max_actions
               ? x.class_of[static_cast<std::size_t>(column)]
               : zero_class;
  };
  for (int b = 0; b < 256; ++b) x.byte_class[b] = b < regex_lex_chars ? class_of_column(b) : zero_class;
  x.sol_class = class_of_column(regex_lex_SOL);
  x.eol_class = class_of_column(regex_lex_EOL);
  for (std::size_t row = 1; row < rows && !x.anchored; ++row) {
    const int* const cell_row = x.cells.data() + row * stride;
    x.anchored = cell_row[x.sol_class] != 0 || cell_row[x.eol_class] != 0;
  }
  if (regex_lex_state_match) x.cells[x.classes] = regex_lex_state_match[0];
}

parser::lexer_index_data parser::lexer_index_now() {
  lexer_current();
  const lexer_index& x = lexer_;
  return {x.state_action,    x.state_match,  x.max_states, x.max_actions, x.classes,   x.stride,
          x.class_of.data(), x.cells.data(), x.byte_class, x.sol_class,   x.eol_class, x.anchored};
}

// Entry (row, column) of the lexer table; a target outside the table counts as none.
int parser::lex_entry(int row, int column) const {
  const lexer_index& x = lexer_;
  if (row <= 0 || row >= x.rows || column < 0 || column >= x.max_actions) return 0;
  const int t = x.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(x.stride) +
                        static_cast<std::size_t>(x.class_of[static_cast<std::size_t>(column)])];
  return t > 0 ? t / x.stride : t;
}

int parser::lex_match(int row) const {
  if (!regex_lex_state_match || row < 0 || row >= regex_lex_max_states) return 0;
  return regex_lex_state_match[row];
}

int parser::lex_return(int token, const std::string& word) {
  lex_token = token;
  tin.token = token;
  const std::size_t at = static_cast<std::size_t>(tsp + 1);
  if (at < terminal_stack.size() && &word == &terminal_stack[at])
    push_word();
  else
    pushterm(word, tin);
  return token;
}

// Takes the current character into word and reads the next one, passing over carriage
// returns, so that none ever ends up in a token's text.
void parser::lex_take(std::string& word, const char* trace) {
  word += static_cast<char>(c);
  tin.end = cpos - 1;
  tin.line_end = current_line();
  do {
    igetc();
    if (trace && lex_trace(ldl_characters))
      *out_ << fmt("    %s: c = x%02X '%s'\n", trace, static_cast<unsigned>(c),
                   printable(c).c_str());
  } while (c == '\r');
}

// The lexer row a token starts in: the parser state's context row when the context-aware
// lexer is on (context is then set), otherwise 1.
int parser::start_row(int state, bool& context) const {
  context = context_lex_contexts > 0 && !kflag && context_lex_state && state >= 0 &&
            state < context_lex_max_states;
  return context ? context_lex_state[state] : 1;
}

// Brings the lexer index up to date with the lexer tables; true.
bool parser::lexer_current() {
  if (!lexer_.built || lexer_.state_action != regex_lex_state_action ||
      lexer_.state_match != regex_lex_state_match || lexer_.max_states != regex_lex_max_states ||
      lexer_.max_actions != regex_lex_max_actions || lexer_.chars != regex_lex_chars ||
      lexer_.sol != regex_lex_SOL || lexer_.eol != regex_lex_EOL)
    build_lexer_index();
  return true;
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
  lexer_current();
  if (opt_lex_debug == ldl_nothing && Gflag <= 2 && ubp < 0 && c != eof && input &&
      input->rdbuf() && lexer_.rows > 0) {
    bool context = false;
    const int row = start_row(state, context);
    return quiet_lex(valid_row(row) ? row : 0);
  }
  const int prev_token = lex_token;
  std::string& word = begin_token();

  if (lex_trace(ldl_return_token)) *out_ << "\n" << "----------------------\n";
  if (lex_trace(ldl_in_out))
    *out_ << fmt("lex:in: sol:%d eol:%d c = x%02X '%s'\n", sol, eol, static_cast<unsigned>(c),
                 printable(c).c_str());

  bool context = false;
  int row = start_row(state, context);
  if (context && lex_trace(ldl_states)) {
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

  lex_scan scan;
  scan.row = row;
  scan_traced(scan, word);
  return finish_lex(scan, word, prev_token);
}

// The end of default_lex after the scan loop: the loop checks of empty matches, the back-up
// to the last match, and the unrecognised-input error.
int parser::finish_lex(const lex_scan& scan, std::string& word, int prev_token) {
  const int getc_count = scan.getc_count, q = scan.q, rq = scan.rq, token = scan.token;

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
      const int restored = scan.restored;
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
      tin.end = scan.match_end;
      tin.line_end = scan.match_line_end;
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
    lex_take(word, nullptr);
    for (int k = 0; k < 16 && c != eof; ++k) lex_take(word, nullptr);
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
