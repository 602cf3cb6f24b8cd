// The rows, comments and wrapping that the C++ and Java table sections share.
// Every line of a section starts with the marker's indent, except the bare empty lines.
#include "output/table_sections.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <vector>

#include "grammar/char_names.h"
#include "support/text.h"

namespace {

// Appends what strf("%*d", width, value) gives, without the formatter: the biggest sections
// are long runs of numbers.
void append_number(std::string& line, int value, std::size_t width) {
  char digits[16];
  const auto done = std::to_chars(digits, digits + sizeof digits, value);
  const std::size_t length = static_cast<std::size_t>(done.ptr - digits);
  if (length < width) line.append(width - length, ' ');
  line.append(digits, length);
}

// strf("%*d, ", width, value)
void append_number_cell(std::string& line, int value, std::size_t width) {
  append_number(line, value, width);
  line.append(", ");
}

// The big sections are written in blocks of many rows; a row at a time would be a write call
// per row once rows outgrow the stream's buffer.
constexpr std::size_t block_size = 1u << 16;

const char* text_at(const char* const* texts, int count, int i) {
  if (!texts || i < 0 || i >= count || !texts[i]) return "";
  return texts[i];
}


}  // namespace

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

const char* const comment_end_mark = " //";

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

std::string table_sections::printable_of(const token_text& entry) const {
  const token* k = token_of(entry.token);
  return k ? k->printable_name : escape_string(entry.text ? entry.text : "");
}

void table_sections::write_transition_rows(std::ostream& out, const std::string& I, bool actions) const {
  // The runs of states 0..N; the index's last entry is the sentinel, not a state. These are
  // the two largest sections by far, so each row is laid out as write_wrapped_row does it, in
  // one string, and the define names are looked up once per token number.
  const int states = t_.max_transition_state_index - 1;
  std::vector<const std::string*> defines;
  if (!actions) {
    int highest = -1;
    for (int i = 0; i < t_.max_transition_tokens; ++i) highest = std::max(highest, t_.transition_tokens[i]);
    defines.assign(static_cast<std::size_t>(highest + 1), nullptr);
  }
  std::string line, cell, prefix;
  for (int s = 0; s < states; ++s) {
    const int from = t_.transition_state_index[s];
    const int to = t_.transition_state_index[s + 1];
    prefix.assign("    /*");  // "    /*%5d @ %5d */    "
    append_number(prefix, s, 5);
    prefix.append(" @ ");
    append_number(prefix, from, 5);
    prefix.append(" */    ");
    line.append(I).append(prefix);
    std::size_t column = prefix.size();
    for (int i = from; i < to; ++i) {
      std::size_t width;
      if (actions) {
        cell.clear();
        append_number_cell(cell, t_.transition_actions[i], 4);
        width = 6;
      } else {
        const int id = t_.transition_tokens[i];
        const std::string* name = nullptr;
        if (id >= 0 && static_cast<std::size_t>(id) < defines.size()) {
          if (!defines[id])
            if (const token* k = token_of(id)) defines[id] = &k->define_name;
          name = defines[id];  // null for a number without a token: its digits below
        }
        if (name)  // (a conditional expression would copy the name)
          cell.assign(*name);
        else
          cell.assign(define_of(id));
        cell.append(", ");
        width = cell.size();
      }
      if (column + width > 119) {
        line.append("\n").append(I).append(prefix.size(), ' ');
        column = prefix.size();
      }
      line += cell;
      column += width;
    }
    line += '\n';
    if (line.size() >= block_size) {
      out << line;
      line.clear();
    }
  }
  out << line;
}

void table_sections::write_state_index_rows(std::ostream& out, const std::string& I) const {
  std::string line = I + "    ";
  int column = 4;
  for (int i = 0; i < t_.max_transition_state_index; ++i) {
    if (column + 8 > 119) {
      line.append("\n").append(I).append("    ");
      column = 4;
    }
    append_number_cell(line, t_.transition_state_index[i], 6);
    column += 8;
  }
  line += '\n';
  out << line;
}

void table_sections::write_token_string_rows(std::ostream& out, const std::string& I, bool regex) const {
  const int count = regex ? t_.max_regex_tokens : t_.max_string_tokens;
  for (int i = 0; i < count; ++i) {
    const std::string name = text_at(t_.string_tokens, t_.max_string_tokens, i);
    const std::string friendly = text_at(t_.regex_tokens, t_.max_regex_tokens, i);
    // Each text carries the other as its comment where the two differ.
    const std::string& text = regex ? friendly : name;
    const std::string& other = regex ? name : friendly;
    out << I << strf("    /* %4d */ ", i) << strf("\"%s\",", escape_string(text).c_str());
    if (text != other) out << " // " << comment_text(escape_string(other));
    out << "\n";
  }
}

void table_sections::write_production_rows(std::ostream& out, const std::string& I) const {
  for (int p = 0; p < t_.max_productions; ++p)
    out << I << strf("    /* %4d */ \"%s\",\n", p, escape_string(text_at(t_.productions, t_.max_productions, p)).c_str());
}

std::string table_sections::match_cell(int match) const {
  if (match == 0) return "0,";
  const token* k = token_of(match);
  return (k ? k->define_name : strf("%d", match)) + ",";
}

std::string table_sections::match_texts(int match) const {
  if (match == 0) return std::string();
  const token* k = token_of(match);
  if (!k) return strf("<unknown_%d>", match);
  std::string texts;
  if (!k->printable_friendly_name.empty()) texts = k->printable_friendly_name + "  ";
  return texts + k->printable_name;
}

void table_sections::write_lexer_action_rows(std::ostream& out, const std::string& I) const {
  const int C = t_.regex_lex_chars;
  const int width = t_.regex_lex_max_actions;
  out << "\n";
  out << I << "    //                    ";
  for (int c = 0; c < C; ++c) {
    std::string label;
    if (c >= 32 && c <= 126)
      label = std::string(1, static_cast<char>(c));
    else
      label = std::string(short_ascii[static_cast<unsigned char>(c)]).substr(0, 4);
    out << strf("%4s  ", label.c_str());
  }
  out << " SOL, " << " EOL, " << "\n";
  out << I << "    //  state token       ";
  for (int c = 0; c < C; ++c) out << strf("%4d  ", c);
  out << strf("%4d  ", 256) << strf("%4d  ", 257) << "\n";
  out << I << "    //  ----- -----       ";
  for (int c = 0; c < C + 2; ++c) out << "----, ";
  out << "\n";

  const int cell_width = t_.longest_token_name + 1;
  std::string block;
  for (int s = 0; s < t_.regex_lex_max_states; ++s) {
    const int match = t_.regex_lex_state_match[s];
    block.append(I).append(strf("    //  %5d  %4d  //  ", s, match));
    block.append(strf("%-*s ", cell_width, match_cell(match).c_str())).append("//  ");
    block.append(comment_text(match_texts(match))).append("\n");
    block.append(I).append(26, ' ');
    for (int a = 0; a < width; ++a)
      append_number_cell(block, t_.regex_lex_state_action[static_cast<std::size_t>(s) * width + a], 4);
    block += '\n';
    if (block.size() >= block_size) {
      out << block;
      block.clear();
    }
  }
  out << block;
}

void table_sections::write_lexer_match_rows(std::ostream& out, const std::string& I) const {
  const int cell_width = t_.longest_token_name + 1;
  out << "\n";
  out << I << "    //  state token\n";
  out << I << "    //  ----- -----\n";
  for (int s = 0; s < t_.regex_lex_max_states; ++s) {
    const int match = t_.regex_lex_state_match[s];
    out << I << strf("    /*  %5d  %4d  */  ", s, match);
    out << strf("%-*s ", cell_width, match_cell(match).c_str()) << "//  " << comment_text(match_texts(match)) << "\n";
  }
}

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
  for (int i = 0; i < n; ++i) {
    if (i % 10 == 0) out << "\n" << I << strf("    /*  %6d  */  ", i);
    out << strf("%5d, ", t_.context_lex_state[i]);
  }
  if (n <= 0) out << "\n" << I << empty_line;
  out << "\n";
}
