// The parse engine off its hot path: the message texts of errors, the traces, and the helpers
// that format them.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include "engine.h"

// Builds the texts of failures and traces for the parse engine. The failure methods write a
// message into the shared error string, store a code in ret and return that code, so a caller can
// end the parse with one return. The two syntax-error methods append to error, so it must be empty
// beforehand for a message to stand alone, while the internal-error ones replace it. Trace methods
// leave error alone and send their lines through out. Nearly all the text passes through fmt,
// which yields an empty string if formatting fails.
KELP_COLD inline std::string parse_engine::fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so a second pass over the same arguments needs its own copy.
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string result;
  // n leaves out the terminator: 255 characters still fit in small, 256 take the second pass.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    result.assign(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    // One extra byte for the terminator that vsnprintf writes, cut off again afterwards.
    result.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&result[0], result.size(), format, again);
    result.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return result;
}

// A zero byte becomes \x00, so the result can go through c_str() and %s without being cut short.
KELP_COLD inline std::string parse_engine::escape_whitespace(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, byte 0xC8 would be negative and miss the u > 126 test.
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
    // The regex is added only when it tells more than the name does.
    if (token_string(token) != token_name(token)) error += fmt(", regex: %s", token_string(token).c_str());
    error += "\n";
    error += "expecting:  ";
    // The bounds check comes first because run_index[from + 1] is read. The last entry of a run is
    // not listed: with bounds 5 and 9, entries 5, 6 and 7 are printed.
    if (from >= 0 && from < t.states)
      for (int i = t.run_index[from]; i < t.run_index[from + 1] - 1; ++i)
        error += fmt("%s ", token_name(t.run_tokens[i]).c_str());
    error += "\n";
  }
  return ret = -2;
}

KELP_COLD inline int parse_engine::semantic_failure(int result) {
  // A message that is already in error is kept; the number is only a fallback.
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
  // An empty stack gives -1, which is then reported as a mismatch with a real token.
  const int lookahead_token = tsp >= 0 ? terminal(tsp).token : -1;
  if (lookahead_token != token) {
    out.put(fmt("parse: remove_lhs: token = %d %s, terminal_token[tsp=%d] = %d %s\n", token,
                token_name(token).c_str(), tsp, lookahead_token, token_name(lookahead_token).c_str()));
    out.put("THEORY PROVEN FALSE: token != terminal_token[tsp]->token\n");
  }
  // After a mismatch the caller still gets the token on the stack, not the one passed in.
  return lookahead_token;
}

KELP_COLD inline int parse_engine::recovery_failed(int failure, bool at_end) {
  if (at_end && error.empty()) error = "Error: end of input while recovering from a syntax error\n";
  return ret = failure;
}

KELP_COLD inline int parse_engine::recovered_errors(int failure, int errors) {
  // Replaces the text of any single error with the total.
  error = fmt("Error: %d syntax error%s\n", errors, errors == 1 ? "" : "s");
  return ret = failure;
}

// The error is reported as it happens; the parse goes on.
KELP_COLD inline void parse_engine::report_recovered_error() {
  if (error.empty()) return;
  out.put("\n" + fmt("%s: %s\n", program_name.c_str(), error.c_str()));
  // Later syntax errors append, so this one must go or it would be printed twice.
  error.clear();
}

// Returns how many entries to keep so that the top state can shift the recovery token, or 0 if
// none can. With depth 4 and only stack[1] able to shift, the result is 2.
KELP_COLD inline std::size_t parse_engine::recovery_depth(const int* stack, std::size_t depth) const {
  for (std::size_t d = depth; d > 0; --d)
    if (action_of(stack[d - 1], t_->recover_token) > 0) return d;
  return 0;
}

// Completes the line at the end of the text read so that a message can show it.
KELP_COLD inline void parse_engine::read_ahead() {
  fresh();
  if (c_ == eof) return;
  // The line is already complete; reading on would take in another line and might wait for input.
  if (seen_ > 0 && is_eol_char(static_cast<unsigned char>(buf_[seen_ - 1]))) return;
  // more() is asked only once the buffered text is used up. Only seen_ moves, so the scan position
  // stays put.
  while (seen_ < size_ || more()) {
    const int ch = static_cast<unsigned char>(buf_[seen_++]);
    if (is_eol_char(ch)) break;
  }
}

KELP_COLD inline std::string parse_engine::input_marker() {
  // Must come before the display calls, which show the line only as far as seen_.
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
  // Without production texts the rule part stays empty.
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
  // The lookahead must still be on top of the terminal stack here.
  const engine_terminal& lookahead = terminal(tsp);
  if (trace_transitions)
    out.put(fmt("state %5d on %4d %s _o-> state %d ", from, top, token_name(top).c_str(), to) +
            (remove_lhs ? "discard " : "reduce ") + fmt("%d: %s\n", red, reduction_str(red, lookahead).c_str()));
  if (trace_reductions) out.put(fmt("%4d: %s\n", red, reduction_str(red, lookahead).c_str()));
}

KELP_COLD inline void parse_engine::trace_token() const {
  if (tsp >= 0) out.put(fmt("lex: next token is %s\n", term_str(tsp).c_str()));
}
