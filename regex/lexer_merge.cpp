/*
 * Turns tokens into expression text, deactivates tokens that no DFA state selects, and joins
 * per-context lexer blocks under one row numbering. A merge computes only the counts and each
 * parser state's start row, while the blocks wait inside the result. The first row or match lookup
 * joins them, and the first matrix request expands the joined rows. Start rows are fixed before
 * any row is copied, so both stages must keep the same block order and skip each block's row 0.
 * These caches are filled from const methods without a lock, so first reads of one object must not
 * overlap.
 */
#include "regex/lexer_merge.h"

#include <algorithm>

#include "support/text.h"

namespace {
bool plain_safe(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

const token* find_by_id(const token_refs& tokens, int id) {
  for (const token* t : tokens)
    if (static_cast<long long>(t->id) == id) return t;
  return nullptr;
}
}  // namespace

// For example "a+b" becomes "a\+b". Bytes above 127 are escaped too, and the reserve covers the
// worst case of a backslash for each byte.
std::string plain_token_expression(const std::string& name) {
  std::string out;
  out.reserve(name.size() * 2);
  for (const char c : name) {
    if (!plain_safe(static_cast<unsigned char>(c))) out += '\\';
    out += c;
  }
  return out;
}

std::string regex_token_expression(const std::string& name) {
  std::size_t begin = 0, end = name.size();
  if (end > 0 && name[0] == '/') begin = 1;
  // Comparing with begin keeps the single slash of "/" from being removed twice, which would put
  // end below begin and wrap the length.
  if (end > begin && name[end - 1] == '/') --end;
  return name.substr(begin, end - begin);
}

std::string token_expression(const token& t) {
  return t.regex ? regex_token_expression(t.name) : plain_token_expression(t.name);
}

const std::string& lexer_message_name(const token& t) { return t.regex ? t.name : t.printable_name; }

int eliminate_unmatched_tokens(const token_refs& tokens, const std::vector<dfa_match_record>& dfa,
                               int context_state, bool quiet, int& warnings) {
  int eliminated = 0;
  for (token* t : tokens) {
    const int id = static_cast<int>(t->id);
    const bool wins = std::any_of(dfa.begin(), dfa.end(),
                                  [id](const dfa_match_record& r) { return r.match == id; });
    if (wins) continue;
    // The token is deactivated and counted before the quiet test, so quiet suppresses only the
    // text.
    t->active = 0;
    ++warnings;
    ++eliminated;
    if (quiet) continue;
    std::string text = strf("\nwarning: token %d: %s is eliminated by higher priority tokens", id,
                            lexer_message_name(*t).c_str());
    if (context_state > 0) text += strf(" in the context of state %d", context_state);
    text += "\n";
    for (const dfa_match_record& r : dfa) {
      // With matches {3, 7} and match 3, token 7 gets a line naming token 3. A token that is in no
      // list gets the warning alone.
      if (std::find(r.matches.begin(), r.matches.end(), id) == r.matches.end()) continue;
      const token* winner = find_by_id(tokens, r.match);
      text += strf("  %5d: %s\n", r.match, winner ? lexer_message_name(*winner).c_str() : "");
    }
    print_text(text);
  }
  return eliminated;
}

const std::vector<int>& context_lexer_tables::regex_lex_state_action() const {
  if (!matrix_made_) {
    const packed_lexer_block& block = rows();
    matrix_.assign(static_cast<std::size_t>(block.max_states) * lexer_columns, 0);
    for (int r = 0; r < block.max_states; ++r)
      block.unpack_row(r, 0, matrix_.data() + static_cast<std::size_t>(r) * lexer_columns);
    matrix_made_ = true;
  }
  return matrix_;
}

const packed_lexer_block& context_lexer_tables::rows() const {
  if (joined_) return rows_;
  std::size_t runs = 0;
  for (const packed_lexer_block& block : lexers_) runs += block.runs.size();
  packed_lexer_block& b = rows_;
  b.max_states = max_states_;
  b.state_match.reserve(static_cast<std::size_t>(max_states_));
  b.row_runs.reserve(static_cast<std::size_t>(max_states_) + 1);
  b.runs.reserve(runs);
  // Row 0 carries the error token and no runs: its start and the start of row 1 are both 0.
  b.state_match.push_back(error_token_);
  b.row_runs.push_back(0);
  int offset = 0;
  for (const packed_lexer_block& block : lexers_) {
    for (int r = 1; r < block.max_states; ++r) {
      b.row_runs.push_back(static_cast<std::uint32_t>(b.runs.size()));
      const std::size_t k = static_cast<std::size_t>(r);
      for (std::uint32_t j = block.row_runs[k]; j < block.row_runs[k + 1]; ++j) {
        packed_lexer_block::run e = block.runs[j];
        // Targets move by the rows already placed: after a first block of 5 rows the offset is 4,
        // so target 1 in the second block becomes 5.
        if (e.value > 0) e.value += offset;
        b.runs.push_back(e);
      }
      b.state_match.push_back(block.state_match[k]);
    }
    offset += std::max(block.max_states - 1, 0);
  }
  // The closing entry gives the last row an end, since a row's runs are bounded by the next row's
  // start.
  b.row_runs.push_back(static_cast<std::uint32_t>(b.runs.size()));
  lexers_.clear();
  lexers_.shrink_to_fit();
  joined_ = true;
  return rows_;
}

void merge_context_lexers(const std::vector<const packed_lexer_block*>& lexers,
                          const std::vector<int>& state_lexer, int error_token,
                          context_lexer_tables& out) {
  std::vector<packed_lexer_block> copies;
  copies.reserve(lexers.size());
  for (const packed_lexer_block* block : lexers) copies.push_back(*block);
  merge_owned_context_lexers(std::move(copies), state_lexer, error_token, out);
}

void merge_owned_context_lexers(std::vector<packed_lexer_block> lexers,
                                const std::vector<int>& state_lexer, int error_token,
                                context_lexer_tables& out) {
  // Starting from a fresh object also drops joined rows and a matrix kept from an earlier merge.
  out = context_lexer_tables();
  std::vector<int> offset(lexers.size(), 0);
  int rows = 1;  // the dummy row 0
  for (std::size_t i = 0; i < lexers.size(); ++i) {
    // Blocks of 5 and 3 rows get offsets 0 and 4 and make 7 rows in all, as each block's row 0 is
    // left out.
    offset[i] = rows - 1;
    rows += std::max(lexers[i].max_states - 1, 0);
  }
  out.max_states_ = rows;
  out.error_token_ = error_token;
  out.context_lex_contexts = static_cast<int>(lexers.size());
  out.ordinary_states = lexers.empty() ? 0 : lexers[0].max_states;
  const std::size_t states = std::max<std::size_t>(state_lexer.size(), 1);
  out.context_lex_max_states = static_cast<int>(states);
  out.context_lex_state.assign(states, 0);
  out.context_lex_offset.assign(states, 0);
  for (std::size_t s = 0; s < states; ++s) {
    // Entry 0 is set without reading state_lexer, so an empty state_lexer still yields one valid
    // entry.
    int index = s == 0 ? 0 : state_lexer[s];
    if (index < 0 || static_cast<std::size_t>(index) >= lexers.size()) continue;
    // A lexer without rows (built over no tokens) has no start row of its own.
    if (lexers[static_cast<std::size_t>(index)].max_states < 2) continue;
    // A lexer starts in its own row 1. With offset 4 that is row 5, at matrix position 5 * 258 =
    // 1290.
    const int start = 1 + offset[static_cast<std::size_t>(index)];
    out.context_lex_state[s] = start;
    out.context_lex_offset[s] = start * lexer_columns;
  }
  // The move comes last because the loops above still read the blocks' row counts.
  out.lexers_ = std::move(lexers);
}
