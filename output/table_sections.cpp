// The rows, comments and wrapping that the C++ and Java table sections share.
// Every line of a section starts with the marker's indent, except the bare empty lines.
#include "output/table_sections.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "grammar/char_names.h"
#include "output/block_writer.h"
#include "support/text.h"

namespace {

// Appends what strf("%*d", width, value) gives.
void append_padded(std::string& line, int value, std::size_t width) {
  // The longest int, -2147483648, takes 11 characters, so to_chars can't run out of room and its
  // error code needs no test.
  char digits[16];
  const auto done = std::to_chars(digits, digits + sizeof digits, value);
  const std::size_t length = static_cast<std::size_t>(done.ptr - digits);
  // Padding goes on the left only; a value wider than width is written in full, so 12345 at width
  // 4 takes five characters.
  if (length < width) line.append(width - length, ' ');
  line.append(digits, length);
}

// The cell texts of a section, made once for each value from low to high: the big sections
// repeat few values many times. A range much wider than the section gets no texts; holds()
// is false for every value then. Texts of up to 16 (32) characters sit in slots of 16 (32),
// which the writer copies whole.
class cell_pool {
 public:
  // text(string, value) must append the cell for value to the string. It is called for the whole
  // range, so also for values between low and high that the section doesn't hold.
  template <class Text>
  cell_pool(const int* values, std::size_t count, Text text) {
    // An empty section leaves lengths_ empty, which makes holds() false, and keeps the bounds
    // below from being read through an end pointer.
    if (!count) return;
    const auto bounds = std::minmax_element(values, values + count);
    // Widened first, because the distance between two ints may not fit an int.
    const long long span = static_cast<long long>(*bounds.second) - *bounds.first + 1;
    // Two entries 0 and 1000000 span 1000001 values, more than 2 + 4096, so no texts are made and
    // the caller formats each value itself.
    if (span > static_cast<long long>(count) + 4096) return;
    low_ = *bounds.first;
    std::vector<std::size_t> at;  // start of each value's text; one more for the end
    at.reserve(static_cast<std::size_t>(span) + 1);
    for (long long v = 0; v < span; ++v) {
      at.push_back(texts_.size());
      text(texts_, static_cast<int>(low_ + v));
    }
    at.push_back(texts_.size());
    lengths_.resize(static_cast<std::size_t>(span));
    std::size_t longest = 0;
    for (std::size_t i = 0; i < lengths_.size(); ++i) {
      lengths_[i] = at[i + 1] - at[i];
      longest = std::max(longest, lengths_[i]);
    }
    // The longest text picks one slot size for the whole pool: an action cell such as "  -6, " is
    // 6 long and fits 16, while a single text of 40 turns slots off.
    slot_ = longest <= 16 ? 16 : longest <= 32 ? 32 : 0;
    if (slot_) {
      // The slots are filled up with spaces, so that even the last one can be copied whole without
      // reading past the string; lengths_ still holds the real lengths.
      std::string slots(lengths_.size() * slot_, ' ');
      for (std::size_t i = 0; i < lengths_.size(); ++i) texts_.copy(&slots[i * slot_], lengths_[i], at[i]);
      texts_.swap(slots);
    } else {
      at_.swap(at);
    }
  }
  // Values below low_ are refused before the cast, where a negative difference would turn into a
  // huge index.
  bool holds(int value) const {
    return value >= low_ && static_cast<std::size_t>(static_cast<long long>(value) - low_) < lengths_.size();
  }
  // Only for a value that holds() accepts; the index isn't checked here, nor in size().
  void write(block_writer& w, int value) const {
    const std::size_t i = static_cast<std::size_t>(value - low_);
    if (slot_ == 16)
      w.slot<16>(texts_.data() + i * 16, lengths_[i]);
    else if (slot_ == 32)
      w.slot<32>(texts_.data() + i * 32, lengths_[i]);
    else
      w.text(texts_.data() + at_[i], at_[i + 1] - at_[i]);
  }
  std::size_t size(int value) const { return lengths_[static_cast<std::size_t>(value - low_)]; }

 private:
  int low_ = 0;
  std::size_t slot_ = 0;  // 16 or 32, or 0 for texts one after the other
  std::string texts_;
  std::vector<std::size_t> at_;  // unslotted: start of each value's text; one more for the end
  std::vector<std::size_t> lengths_;
};

// A null table, a number out of range and a null entry all read as an empty text, so callers can
// pair tables of different lengths.
const char* text_at(const char* const* texts, int count, int i) {
  if (!texts || i < 0 || i >= count || !texts[i]) return "";
  return texts[i];
}


}  // namespace

// Breaks before a cell that would pass column 119 and lines the next row up under the first cell.
// The indent isn't counted, and the declared width decides, not the text's length. With a 22-wide
// prefix and 6-wide cells, 16 cells reach 118 and the 17th goes to a new line.
void write_wrapped_row(std::ostream& out, const std::string& indent, const std::string& prefix,
                       const std::vector<row_cell>& cells) {
  std::size_t column = prefix.size();
  out << indent << prefix;
  for (const row_cell& cell : cells) {
    if (column + cell.width > 119) {
      out << '\n' << indent << std::string(prefix.size(), ' ');
      column = prefix.size();
    }
    out << cell.text;
    column += cell.width;
  }
}

// Put after a comment that ends in a backslash, which would otherwise join the next source line to
// the comment and swallow a table row.
const char* const comment_end_mark = " //";

// Trailing blanks are skipped because some compilers join lines even when white space stands
// between the backslash and the line end.
bool ends_in_backslash(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\f' || text[end - 1] == '\v' ||
                     text[end - 1] == '\r'))
    --end;
  return end > 0 && text[end - 1] == '\\';
}

std::string comment_text(const std::string& text) {
  return ends_in_backslash(text) ? text + comment_end_mark : text;
}

// input.tables must be set, as it is dereferenced here, but tokens may be null: the map then stays
// empty and the rows show numbers in place of names. If two tokens share a number, the first one
// stays.
table_sections::table_sections(const table_section_input& input) : input_(input), t_(*input.tables) {
  if (input_.tokens)
    for (const token* k : input_.tokens->tokens) by_number_.emplace(static_cast<int>(k->id), k);
}

const token* table_sections::token_of(int id) const {
  const auto found = by_number_.find(id);
  return found == by_number_.end() ? nullptr : found->second;
}

std::string table_sections::define_of(int id) const {
  const token* k = token_of(id);
  return k ? k->define_name : strf("%d", id);
}

// The token's printable name is used as it stands; only the fallback, the record's own text, goes
// through escape_string.
std::string table_sections::printable_of(const token_text& entry) const {
  const token* k = token_of(entry.token);
  return k ? k->printable_name : escape_string(entry.text ? entry.text : "");
}

void table_sections::write_transition_rows(std::ostream& out, const std::string& I, bool actions) const {
  // The runs of states 0..N; the index's last entry is the sentinel, not a state. These are
  // the two largest sections by far, so each row is laid out as write_wrapped_row does it,
  // straight into the writer's block, and the token cells ("NAME, ") are made once per token
  // number.
  const int states = t_.max_transition_state_index - 1;
  // The count only sizes the cell pool. Which entries are written depends on the state index
  // alone, which serves tokens and actions alike, so both arrays must reach as far as its last
  // entry.
  const int count = actions ? t_.max_transition_actions : t_.max_transition_tokens;
  const int* values = actions ? t_.transition_actions : t_.transition_tokens;
  const std::size_t entries = count > 0 ? static_cast<std::size_t>(count) : 0;
  // Used for the pool and for values outside it, so both ways give the same text. A token number
  // without a token is written as plain digits.
  const auto cell_text = [&](std::string& text, int value) {
    if (actions)
      append_padded(text, value, 4);
    else if (const token* k = token_of(value))
      text += k->define_name;
    else
      append_padded(text, value, 0);
    text += ", ";
  };
  const cell_pool cells(values, entries, cell_text);
  block_writer w(out);
  for (int s = 0; s < states; ++s) {
    // State s owns the entries from index[s] up to but not including index[s + 1]: with the index
    // 0, 1, 4, 7, 10, state 1 writes entries 1 to 3.
    const int from = t_.transition_state_index[s];
    const int to = t_.transition_state_index[s + 1];
    w.text(I);  // then "    /*%5d @ %5d */    "
    w.text("    /*", 6);
    // The prefix is summed from what number() reports, so continuation lines still align when a
    // number outgrows its five places. Usually it is 6 + 5 + 3 + 5 + 7 = 26.
    std::size_t prefix_size = 6 + w.number(s, 5);
    w.text(" @ ", 3);
    prefix_size += 3 + w.number(from, 5);
    w.text(" */    ", 7);
    prefix_size += 7;
    std::size_t column = prefix_size;
    for (int i = from; i < to; ++i) {
      const int value = values[i];
      std::string other;  // a value the pool has no text for
      const bool held = cells.holds(value);
      if (!held) cell_text(other, value);
      // A number cell counts 6 wide however long its digits are.
      const std::size_t width = actions ? 6 : held ? cells.size(value) : other.size();
      // After a 26-wide prefix, 15 action cells reach column 116; the 16th would reach 122 and
      // starts a new line.
      if (column + width > 119) {
        w.put('\n');
        w.text(I);
        w.fill(' ', prefix_size);
        column = prefix_size;
      }
      if (held)
        cells.write(w, value);
      else
        w.text(other);
      column += width;
    }
    w.put('\n');
  }
}

void table_sections::write_state_index_rows(std::ostream& out, const std::string& I) const {
  block_writer w(out);
  w.text(I);
  w.text("    ", 4);
  int column = 4;
  // Unlike the transition rows, this includes the index's last entry. Each entry counts 8 columns,
  // so 14 fit on a line: 4 + 14 * 8 = 116.
  for (int i = 0; i < t_.max_transition_state_index; ++i) {
    if (column + 8 > 119) {
      w.put('\n');
      w.text(I);
      w.text("    ", 4);
      column = 4;
    }
    w.number(t_.transition_state_index[i], 6);
    w.text(", ", 2);
    column += 8;
  }
  w.put('\n');
}

void table_sections::write_token_string_rows(std::ostream& out, const std::string& I, bool regex) const {
  const int count = regex ? t_.max_regex_tokens : t_.max_string_tokens;
  block_writer w(out);
  for (int i = 0; i < count; ++i) {
    const char* name = text_at(t_.string_tokens, t_.max_string_tokens, i);
    const char* friendly = text_at(t_.regex_tokens, t_.max_regex_tokens, i);
    // Each text carries the other as its comment where the two differ.
    const char* text = regex ? friendly : name;
    const char* other = regex ? name : friendly;
    w.text(I);  // "    /* %4d */ \"%s\","
    w.text("    /* ", 7);
    w.number(i, 4);
    w.text(" */ \"", 5);
    w.text(escape_string(text));
    w.text("\",", 2);
    // The raw texts are compared, not the escaped ones. A token with the name /x+/ and the
    // friendly text /number/ gets a comment; one where both are the same gets none.
    if (std::strcmp(text, other) != 0) {
      w.text(" // ", 4);
      // Only the comment needs comment_text: the text before it is closed by its quote, so a
      // backslash there never ends the line.
      w.text(comment_text(escape_string(other)));
    }
    w.put('\n');
  }
}

void table_sections::write_production_rows(std::ostream& out, const std::string& I) const {
  block_writer w(out);
  for (int p = 0; p < t_.max_productions; ++p) {
    w.text(I);  // "    /* %4d */ \"%s\",\n"
    w.text("    /* ", 7);
    w.number(p, 4);
    w.text(" */ \"", 5);
    w.text(escape_string(text_at(t_.productions, t_.max_productions, p)));
    w.text("\",\n", 3);
  }
}

// opening and closing wrap the three numbers in the target language's syntax. Nothing here ends
// the line, so closing must bring the line break.
void table_sections::write_reduction_rows(std::ostream& out, const std::string& I, const char* opening,
                                          const char* closing) const {
  block_writer w(out);
  for (int p = 0; p < t_.max_reductions; ++p) {
    const reduction& r = t_.reductions[p];
    w.text(I);
    w.text("    /*", 6);
    w.number(p, 5);
    w.text(opening);
    // The sign is written apart because tokens are looked up by their positive number: -10 becomes
    // '-' and the name of token 10. The most negative int has no positive form;
    // check_parser_tables rejects it.
    w.put(r.token < 0 ? '-' : ' ');
    if (const token* k = token_of(std::abs(r.token)))
      w.text(k->define_name);
    else
      w.number(std::abs(r.token), 0);
    w.text(", ", 2);
    w.number(r.states, 0);
    w.text(", ", 2);
    w.number(r.terminals, 0);
    w.text(closing);
  }
}

// The comma belongs to the cell, so that padding comes after it. 0 stays a bare number, and an
// unknown token 42 gives "42,".
std::string table_sections::match_cell(int match) const {
  if (match == 0) return "0,";
  const token* k = token_of(match);
  return (k ? k->define_name : strf("%d", match)) + ",";
}

// A friendly name comes first, then two spaces and the printable name, as in "/number/  /x+/". No
// match gives an empty text, and an unknown token 42 gives <unknown_42>.
std::string table_sections::match_texts(int match) const {
  if (match == 0) return std::string();
  const token* k = token_of(match);
  if (!k) return strf("<unknown_%d>", match);
  std::string texts;
  if (!k->printable_friendly_name.empty()) texts = k->printable_friendly_name + "  ";
  return texts + k->printable_name;
}

// I "    OPEN  %5d  %4d  CLOSE  " with the match cell and its comment; CLOSE is "//" after "//"
// and "*/" after "/*".
void table_sections::write_match_line(block_writer& w, const std::string& I, int s, int match,
                                      const char* open) const {
  const bool line_comment = open[0] == '/' && open[1] == '/';
  w.text(I);
  w.text("    ", 4);
  w.text(open, 2);
  w.text("  ", 2);
  w.number(s, 5);
  w.text("  ", 2);
  w.number(match, 4);
  w.text(line_comment ? "  //  " : "  */  ", 6);
  write_match_cell(w, match);
  w.text("//  ", 4);
  w.text(comment_text(match_texts(match)));
  w.put('\n');
}

// Pads the cell so that the comments after it line up. The lower bound of 0 keeps a negative width
// from becoming a huge size_t.
void table_sections::write_match_cell(block_writer& w, int match) const {
  // strf("%-*s ", longest_token_name + 1, match_cell(match))
  w.left(match_cell(match), static_cast<std::size_t>(std::max(t_.longest_token_name + 1, 0)));
  w.put(' ');
}

// Writes three heading lines, then for each state a comment line and its row of actions. Headings
// and cells both start after 26 characters and take 6 per column, which lines them up; these rows
// are never wrapped.
void table_sections::write_lexer_action_rows(std::ostream& out, const std::string& I) const {
  const int C = t_.regex_lex_chars;
  const int width = t_.regex_lex_max_actions;
  block_writer w(out);
  w.put('\n');
  w.text(I);
  w.text("    //                    ");
  for (int c = 0; c < C; ++c) {
    std::string label;
    // Printable characters label themselves; the others take their short_ascii name, cut to the 4
    // places a column has.
    if (c >= 32 && c <= 126)
      label = std::string(1, static_cast<char>(c));
    else
      label = std::string(short_ascii[static_cast<unsigned char>(c)]).substr(0, 4);
    if (label.size() < 4) w.fill(' ', 4 - label.size());  // "%4s  "
    w.text(label);
    w.text("  ", 2);
  }
  w.text(" SOL,  EOL, \n");
  w.text(I);
  w.text("    //  state token       ");
  for (int c = 0; c < C; ++c) {
    w.number(c, 4);
    w.text("  ", 2);
  }
  w.text(" 256   257  \n");
  w.text(I);
  w.text("    //  ----- -----       ");
  for (int c = 0; c < C + 2; ++c) w.text("----, ", 6);
  w.put('\n');

  // No states or no columns give 0 entries, so the pool returns before it reads the action array.
  const std::size_t entries = t_.regex_lex_max_states > 0 && width > 0
                                  ? static_cast<std::size_t>(t_.regex_lex_max_states) * width
                                  : 0;
  const cell_pool cells(t_.regex_lex_state_action, entries, [](std::string& text, int value) {
    append_padded(text, value, 4);
    text += ", ";
  });
  for (int s = 0; s < t_.regex_lex_max_states; ++s) {
    const int match = t_.regex_lex_state_match[s];
    write_match_line(w, I, s, match, "//");
    w.text(I);
    w.fill(' ', 26);
    // The table is one flat array; with 258 columns, state 2 starts at entry 516. The cast comes
    // first so that the product is computed as size_t.
    const int* row = t_.regex_lex_state_action + static_cast<std::size_t>(s) * width;
    for (int a = 0; a < width; ++a) {
      if (cells.holds(row[a])) {
        cells.write(w, row[a]);
      } else {
        w.number(row[a], 4);
        w.text(", ", 2);
      }
    }
    w.put('\n');
  }
}

void table_sections::write_lexer_match_rows(std::ostream& out, const std::string& I) const {
  block_writer w(out);
  w.put('\n');
  w.text(I);
  w.text("    //  state token\n");
  w.text(I);
  w.text("    //  ----- -----\n");
  for (int s = 0; s < t_.regex_lex_max_states; ++s) {
    const int match = t_.regex_lex_state_match[s];
    write_match_line(w, I, s, match, "/*");
  }
}

// Ten entries go on a line, labelled with the first one's parser state: state 23 stands in the
// line of 20, under column 3.
void table_sections::write_context_rows(std::ostream& out, const std::string& I, const char* empty_line) const {
  const int n = t_.context_lex_max_states;
  out << "\n";
  out << I << "    //              lexer state\n";
  out << I << "    //  parser      -----------\n";
  out << I << "    //   state      ";
  for (int i = 0; i < 10; ++i) out << strf("%5d  ", i);
  out << "\n";
  out << I << "    //  ------      ";
  for (int i = 0; i < 10; ++i) out << "-----  ";
  // The headings went straight to out; from here on all text goes through the writer, so the two
  // don't mix.
  block_writer w(out);
  for (int i = 0; i < n; ++i) {
    // The heading's last line is still open, so the break at i = 0 ends it as well as starting the
    // first row.
    if (i % 10 == 0) {
      w.put('\n');
      w.text(I);  // "    /*  %6d  */  "
      w.text("    /*  ", 8);
      w.number(i, 6);
      w.text("  */  ", 6);
    }
    w.number(t_.context_lex_state[i], 5);  // "%5d, "
    w.text(", ", 2);
  }
  // Without entries the loop never ends the heading line, so it is ended here, and the caller's
  // empty_line fills the section.
  if (n <= 0) {
    w.put('\n');
    w.text(I);
    w.text(empty_line);
  }
  w.put('\n');
}
