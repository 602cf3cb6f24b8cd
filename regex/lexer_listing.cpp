/*
 * Prints a lexer table as text in two steps. The first collects the columns worth showing; the
 * second writes the headings and one line per row from that same column list, which keeps the
 * cells under their headings. A row's line ends with its match number and the token found for it
 * by id.
 */
#include "regex/lexer_listing.h"

#include <vector>

#include "support/text.h"

namespace {
std::string column_label(int x) {
  switch (x) {
    case 9: return "\\t";
    case 10: return "\\n";
    case 13: return "\\r";
    case 256: return "SOL";
    case 257: return "EOL";
    default: break;
  }
  // Other control characters and bytes above 126 share the label "."; the column number in the
  // second heading line tells them apart.
  if (x < 32 || x > 126) return ".";
  return std::string(1, static_cast<char>(x));
}
}  // namespace

void write_lexer_table_listing(std::ostream& out, const lexer_block_view& block,
                               const token_refs& all_tokens) {
  std::vector<int> shown;
  for (int x = 0; x < lexer_columns; ++x) {
    // Columns 256 and 257 start as used and skip the row scan; for the others the scan stops at
    // the first non-zero entry.
    bool used = x >= 256;
    for (int r = 0; !used && r < block.max_states; ++r)
      used = block.state_action[static_cast<std::size_t>(r) * lexer_columns + x] != 0;
    if (used) shown.push_back(x);
  }
  std::string text = "        ";
  for (const int x : shown) text += strf("%4s, ", column_label(x).c_str());
  text += "\nState   ";
  for (const int x : shown) text += strf("%4d, ", x);
  text += "   State   Match Token\n-----   ";
  for (std::size_t i = 0; i < shown.size(); ++i) text += "----, ";
  text += "   -----   -----------------------\n";
  out << text;
  for (int r = 0; r < block.max_states; ++r) {
    const int* row = block.state_action + static_cast<std::size_t>(r) * lexer_columns;
    std::string line = strf("%5d - ", r);
    // A zero entry becomes four blanks, the width of a number, so that sparse rows stay aligned.
    for (const int x : shown) line += row[x] != 0 ? strf("%4d, ", row[x]) : strf("%4s, ", "");
    line += strf(" - %5d - ", r);
    const int m = block.state_match[r];
    if (m == 0) {
      line += strf(" %4d", 0);
    } else {
      // Stays null for a match number that no listed token has, as an error token in row 0 may be;
      // the number is then printed in place of a name.
      const token* named = nullptr;
      for (const token* t : all_tokens) {
        if (static_cast<long long>(t->id) != m) continue;
        named = t;
        break;
      }
      if (named) {
        line += strf(" %4d  %s  %s", m, named->printable_name.c_str(), named->define_name.c_str());
      } else {
        line += strf(" %4d  %s  %d", m, "<unknown_token>", m);
      }
    }
    out << line << "\n";
  }
}
