// The rows, comments and wrapping that the C++ and Java table sections share.
// Every line of a section starts with the marker's indent, except the bare empty lines.
#include "output/table_sections.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>

#include "runtime/char_names.h"
#include "output/block_writer.h"
#include "output/table_rows.h"
#include "support/text.h"

namespace {

// Cell tables hold a slot per value of their range; a wider range is written cell by cell.
constexpr std::size_t max_cell_table_span = 1u << 16;

// Appends what strf("%*d", width, value) gives.
void append_padded(std::string& line, int value, std::size_t width) {
  const std::size_t at = line.size();
  line.resize(at + block_writer::number_room(width));
  const char* end = block_writer::format_number(&line[at], value, width);
  line.resize(static_cast<std::size_t>(end - line.data()));
}

// The cell texts of a section, made once for each value from the lowest to the highest: the
// big sections repeat few values many times. Every text sits in a slot of its own, and a slot
// is copied whole (copy_size() bytes; 0 when the texts are too long for that, and only their
// own length is copied), so a cell costs a lookup and a fixed-size copy.
class cell_table {
 public:
  // The table of the values' range; none for a range wider than max_span or much wider than
  // the section is long.
  template <class Text>
  static std::optional<cell_table> of(const int* values, std::size_t count, std::size_t max_span, Text text) {
    if (!count) return std::nullopt;
    const auto bounds = std::minmax_element(values, values + count);
    return of(*bounds.first, *bounds.second, count, max_span, text);
  }
  // The same for count values from low to high.
  template <class Text>
  static std::optional<cell_table> of(int low, int high, std::size_t count, std::size_t max_span, Text text) {
    if (!count) return std::nullopt;
    const long long span = static_cast<long long>(high) - low + 1;
    if (span > static_cast<long long>(count) + 4096 || span > static_cast<long long>(max_span)) return std::nullopt;
    return cell_table(low, static_cast<std::size_t>(span), text);
  }
  std::size_t copy_size() const { return copy_; }
  // Room a cell may take in the block: its slot's copy, or its text.
  std::size_t room() const { return copy_ ? copy_ : slot_; }
  std::size_t index(int value) const { return static_cast<std::size_t>(static_cast<long long>(value) - low_); }
  const char* text(std::size_t i) const { return texts_.data() + i * slot_; }
  std::size_t length(std::size_t i) const { return lengths_[i]; }

 private:
  template <class Text>
  cell_table(int low, std::size_t span, Text make) : low_(low), lengths_(span) {
    std::string all;  // the texts one after the other
    std::vector<std::size_t> at(span + 1);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < span; ++i) {
      at[i] = all.size();
      make(all, static_cast<int>(low + static_cast<long long>(i)));
      longest = std::max(longest, all.size() - at[i]);
    }
    at[span] = all.size();
    slot_ = std::max<std::size_t>(16, (longest + 15) / 16 * 16);
    copy_ = slot_ <= 16 ? 16 : slot_ <= 32 ? 32 : slot_ <= 64 ? 64 : 0;
    texts_.assign(span * slot_ + copy_, ' ');  // a last whole copy stays inside
    for (std::size_t i = 0; i < span; ++i) {
      lengths_[i] = static_cast<std::uint32_t>(at[i + 1] - at[i]);
      all.copy(&texts_[i * slot_], lengths_[i], at[i]);
    }
  }

  int low_ = 0;
  std::size_t slot_ = 16, copy_ = 16;
  std::string texts_;
  std::vector<std::uint32_t> lengths_;
};

// The cells values[from..to) of a row, each taken by Cells: room() bytes in the block at
// most, counted(value) columns, put(at, value) writes it and gives its end. Wrapped, before a
// cell that would pass column 119 (from prefix_size on) the line breaks and goes on under the
// first cell: the indent, then prefix_size blanks.
template <bool Wrapped, class Cells>
void write_row_cells(block_writer& w, const Cells& cells, const int* values, int from, int to,
                     const std::string& indent, std::size_t prefix_size) {
  const std::size_t line_break = Wrapped ? 1 + indent.size() + prefix_size : 0;
  constexpr int batch = 256;
  std::size_t column = prefix_size;
  for (int i = from; i < to;) {
    const int end = to - i > batch ? i + batch : to;
    char* p = w.reserve(static_cast<std::size_t>(end - i) * (cells.room() + line_break));
    for (; i < end; ++i) {
      if (Wrapped) {
        const std::size_t counted = cells.counted(values[i]);
        if (column + counted > 119) {
          *p++ = '\n';
          std::memcpy(p, indent.data(), indent.size());
          p += indent.size();
          std::memset(p, ' ', prefix_size);
          p += prefix_size;
          column = prefix_size;
        }
        column += counted;
      }
      p = cells.put(p, values[i]);
    }
    w.wrote(p);
  }
}

// Cells from a cell table: a whole slot copied (Copy bytes, or the text's own length for 0);
// each counts width columns, or its length when width is 0.
template <std::size_t Copy>
struct table_cells {
  const cell_table& table;
  std::size_t width;
  std::size_t room() const { return table.room(); }
  std::size_t counted(int value) const { return width ? width : table.length(table.index(value)); }
  char* put(char* at, int value) const {
    const std::size_t k = table.index(value);
    std::memcpy(at, table.text(k), Copy ? Copy : table.length(k));
    return at + table.length(k);
  }
};

template <bool Wrapped>
void write_table_cells(block_writer& w, const cell_table& table, std::size_t width, const int* values, int from,
                       int to, const std::string& indent, std::size_t prefix_size) {
  switch (table.copy_size()) {
    case 16:
      return write_row_cells<Wrapped>(w, table_cells<16>{table, width}, values, from, to, indent, prefix_size);
    case 32:
      return write_row_cells<Wrapped>(w, table_cells<32>{table, width}, values, from, to, indent, prefix_size);
    case 64:
      return write_row_cells<Wrapped>(w, table_cells<64>{table, width}, values, from, to, indent, prefix_size);
    default:
      return write_row_cells<Wrapped>(w, table_cells<0>{table, width}, values, from, to, indent, prefix_size);
  }
}

// The action cells "%4d, " formatted in place, each counted 6 wide however long its digits:
// for values too spread out for a cell table.
struct number_cells {
  std::size_t room() const { return block_writer::number_room(4) + 2; }
  std::size_t counted(int) const { return 6; }
  char* put(char* at, int value) const {
    char* end = block_writer::format_number(at, value, 4);
    std::memcpy(end, ", ", 2);
    return end + 2;
  }
};

// What escape_string gives for text, written without a copy where that is text itself.
void write_escaped(block_writer& w, const char* text) {
  const std::size_t length = std::strlen(text);
  if (escapes_to_itself(std::string_view(text, length)))
    w.text(text, length);
  else
    w.text(escape_string(text));
}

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

namespace {
bool is_control(unsigned char c) { return (c < 32 && c != '\t') || c == 127; }
}  // namespace

std::string java_safe_comment(const std::string& text) {
  if (text.find("\\u") == std::string::npos) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'u')
      out += "\\x5C";
    else
      out += text[i];
  }
  return out;
}

std::string line_comment_text(const std::string& text, source_language language) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (is_control(c))
      out += escape_whitespace(std::string(1, ch));
    else
      out += ch;
  }
  if (language == source_language::java) out = java_safe_comment(out);
  return comment_text(out);
}

std::string string_literal_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 32 || c == 127) {
      out += strf("\\%03o", c);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string source_name_text(const std::string& text) {
  std::string out = text;
  for (char& ch : out) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '$' || c == '.' || c > 127;
    if (!kept) ch = '_';
  }
  return out;
}

namespace {
std::shared_ptr<const transition_runs> own_runs(const table_section_input& input) {
  return input.transitions ? nullptr : std::make_shared<const transition_runs>(*input.tables);
}
}  // namespace

table_sections::table_sections(const table_section_input& input)
    : input_(input), t_(*input.tables), own_runs_(own_runs(input)) {
  runs_ = input.transitions ? input.transitions : own_runs_.get();
  if (!input_.tokens) return;
  for (const token* k : input_.tokens->tokens) {
    if (k->id >= by_number_.size()) by_number_.resize(static_cast<std::size_t>(k->id) + 1, nullptr);
    if (!by_number_[k->id]) by_number_[k->id] = k;
  }
}

const token* table_sections::token_of(int id) const {
  return id >= 0 && static_cast<std::size_t>(id) < by_number_.size() ? by_number_[static_cast<std::size_t>(id)] : nullptr;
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
  // The runs of states 0..N. These are the two largest sections by far, so each row is laid
  // out as write_wrapped_row does it, straight into the writer's block, with the cell texts
  // ("NAME, ", "%4d, ") made once per value.
  const transition_runs& runs = *runs_;
  const std::size_t entries = runs.entries() > 0 ? static_cast<std::size_t>(runs.entries()) : 0;
  const auto cell_text = [&](std::string& text, int value) {
    if (actions)
      append_padded(text, value, 4);
    else if (const token* k = token_of(value))
      text += k->define_name;
    else
      append_padded(text, value, 0);
    text += ", ";
  };
  // A number cell counts 6 wide however long its digits are.
  const std::size_t width = actions ? 6 : 0;
  const std::optional<cell_table> cells =
      actions ? cell_table::of(runs.lowest_action(), runs.highest_action(), entries, max_cell_table_span, cell_text)
              : cell_table::of(runs.lowest_token(), runs.highest_token(), entries, max_cell_table_span, cell_text);
  block_writer w(out);
  std::string text;
  runs.each([&](const transition_run& r) {
    const int* values = actions ? r.actions : r.tokens;
    const int to = r.count;
    w.text(I);  // then "    /*%5d @ %5d */    "
    w.text("    /*", 6);
    std::size_t prefix_size = 6 + w.number(r.state, 5);
    w.text(" @ ", 3);
    prefix_size += 3 + w.number(r.from, 5);
    w.text(" */    ", 7);
    prefix_size += 7;
    if (cells) {
      write_table_cells<true>(w, *cells, width, values, 0, to, I, prefix_size);
    } else if (actions) {
      write_row_cells<true>(w, number_cells{}, values, 0, to, I, prefix_size);
    } else {
      std::size_t column = prefix_size;
      for (int i = 0; i < to; ++i) {
        text.clear();
        cell_text(text, values[i]);
        if (column + text.size() > 119) {
          w.put('\n');
          w.text(I);
          w.fill(' ', prefix_size);
          column = prefix_size;
        }
        w.text(text);
        column += text.size();
      }
    }
    w.put('\n');
  });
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
    write_escaped(w, text);
    w.text("\",", 2);
    if (std::strcmp(text, other) != 0) {
      w.text(" // ", 4);
      // A text that escapes to itself holds no backslash to end its comment with.
      if (escapes_to_itself(other))
        w.text(other);
      else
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
    write_escaped(w, text_at(t_.productions, t_.max_productions, p));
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

// I "    OPEN  %5d  %4d  CLOSE  " with the match cell and its comment; CLOSE is "//" after "//"
// and "*/" after "/*". The comment holds the token's printable friendly name (when it has one)
// and two blanks, then its printable name; "<unknown_%d>" for a number without a token.
void table_sections::write_match_line(block_writer& w, const std::string& I, int s, int match,
                                      const char* open, std::string& texts) const {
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
  if (match != 0) {
    texts.clear();
    if (const token* k = token_of(match)) {
      if (!k->printable_friendly_name.empty()) texts.append(k->printable_friendly_name).append("  ");
      texts += k->printable_name;
    } else {
      texts = strf("<unknown_%d>", match);
    }
    w.text(texts);
    if (ends_in_backslash(texts)) w.text(comment_end_mark);
  }
  w.put('\n');
}

void table_sections::write_match_cell(block_writer& w, int match) const {
  // strf("%-*s ", longest_token_name + 1, cell) with the cell "0,", "NAME," or "%d,"
  const std::size_t width = static_cast<std::size_t>(std::max(t_.longest_token_name + 1, 0));
  std::size_t length = 0;
  if (match == 0) {
    w.text("0,", 2);
    length = 2;
  } else if (const token* k = token_of(match)) {
    w.text(k->define_name);
    w.put(',');
    length = k->define_name.size() + 1;
  } else {
    length = w.number(match, 0) + 1;
    w.put(',');
  }
  if (length < width) w.fill(' ', width - length);
  w.put(' ');
}

void table_sections::write_lexer_action_rows(std::ostream& out, const std::string& I) const {
  const int C = t_.regex_lex_chars;
  const int width = t_.regex_lex_max_actions;
  block_writer w(out);
  w.put('\n');
  w.text(I);
  w.text("    //                    ");
  for (int c = 0; c < C; ++c) {
    std::string label;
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

  const std::size_t entries = t_.regex_lex_max_states > 0 && width > 0
                                  ? static_cast<std::size_t>(t_.regex_lex_max_states) * width
                                  : 0;
  const std::optional<cell_table> cells =
      cell_table::of(t_.regex_lex_state_action, entries, max_cell_table_span, [](std::string& text, int value) {
        append_padded(text, value, 4);
        text += ", ";
      });
  std::string texts;
  for (int s = 0; s < t_.regex_lex_max_states; ++s) {
    const int match = t_.regex_lex_state_match[s];
    write_match_line(w, I, s, match, "//", texts);
    w.text(I);
    w.fill(' ', 26);
    const int* row = t_.regex_lex_state_action + static_cast<std::size_t>(s) * width;
    if (cells)
      write_table_cells<false>(w, *cells, 0, row, 0, width, I, 0);
    else
      write_row_cells<false>(w, number_cells{}, row, 0, width, I, 0);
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
  std::string texts;
  for (int s = 0; s < t_.regex_lex_max_states; ++s) {
    const int match = t_.regex_lex_state_match[s];
    write_match_line(w, I, s, match, "/*", texts);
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
