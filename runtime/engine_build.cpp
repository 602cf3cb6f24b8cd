// The parse engine's tables from a parser table set: the dense action rows (or the runs, for a
// set too large for them), the lexer rows with byte classes, the recovery index, all checked.

#include "engine_build.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// kelp builds the engine (KELP_PARSE_ENGINE); the generated programs do not carry this file (the
// vogue program gets its engine tables prepared by kelp).
#ifdef KELP_PARSE_ENGINE
namespace {

bool refuse(std::string& why, const char* reason) {
  why = reason;
  return false;
}
}  // namespace

// The lexer part of the engine's tables: the lexer rows with equal columns merged into classes
// (rows 1 on compared; the last class holds zeros only, for what no column gives), targets
// outside the table 0; the context rows; the standard tokens and names that scanning uses.
static void build_lexer_rows(const parser_tables& t, engine_table_data& data, bool ignore_context) {
  engine_tables& e = data.tables;
  data.byte_class.assign(256, 0);
  if (t.regex_lex_state_action && t.regex_lex_max_states > 1 && t.regex_lex_max_actions > 0) {
    const std::size_t rows = static_cast<std::size_t>(t.regex_lex_max_states);
    const std::size_t columns = static_cast<std::size_t>(t.regex_lex_max_actions);
    auto entry = [&](std::size_t row, std::size_t column) {
      const int v = t.regex_lex_state_action[row * columns + column];
      return v >= t.regex_lex_max_states ? 0 : v;
    };
    std::vector<int> class_of(columns);
    std::vector<std::size_t> first_column;  // of each class
    for (std::size_t column = 0; column < columns; ++column) {
      std::size_t k = 0;
      for (; k < first_column.size(); ++k) {
        std::size_t row = 1;
        while (row < rows && entry(row, column) == entry(row, first_column[k])) ++row;
        if (row == rows) break;
      }
      if (k == first_column.size()) first_column.push_back(column);
      class_of[column] = static_cast<int>(k);
    }
    const int zero_class = static_cast<int>(first_column.size());
    const int stride = zero_class + 2;  // the classes, the zero class, the match
    data.cells.assign(rows * static_cast<std::size_t>(stride), 0);
    for (std::size_t row = 1; row < rows; ++row) {
      int* const cell_row = data.cells.data() + row * static_cast<std::size_t>(stride);
      for (std::size_t column = 0; column < columns; ++column) {
        const int v = entry(row, column);
        cell_row[class_of[column]] = v > 0 ? v * stride : v;
      }
      if (t.regex_lex_state_match) cell_row[zero_class + 1] = t.regex_lex_state_match[row];
    }
    auto class_of_column = [&](int column) {
      return column >= 0 && column < t.regex_lex_max_actions ? class_of[static_cast<std::size_t>(column)]
                                                              : zero_class;
    };
    for (int b = 0; b < 256; ++b)
      data.byte_class[static_cast<std::size_t>(b)] = b < t.regex_lex_chars ? class_of_column(b) : zero_class;
    e.sol_column = class_of_column(t.regex_lex_SOL);
    e.eol_column = class_of_column(t.regex_lex_EOL);
    for (std::size_t row = 1; row < rows && !e.anchored; ++row) {
      const int* const cell_row = data.cells.data() + row * static_cast<std::size_t>(stride);
      e.anchored = cell_row[e.sol_column] != 0 || cell_row[e.eol_column] != 0;
    }
    // A small lexer's rows by byte as well (at most 64 KiB of them).
    if (rows * 257 <= (std::size_t{1} << 14)) {
      data.direct.assign(rows * 257, 0);
      for (std::size_t row = 1; row < rows; ++row) {
        const int* const cell_row = data.cells.data() + row * static_cast<std::size_t>(stride);
        int* const byte_row = data.direct.data() + row * 257;
        for (int b = 0; b < 256; ++b) {
          const int v = cell_row[data.byte_class[static_cast<std::size_t>(b)]];
          byte_row[b] = v > 0 ? v / stride * 257 : v;
        }
        byte_row[256] = cell_row[zero_class + 1];
      }
      e.direct = data.direct.data();
    }
    e.cells = data.cells.data();
    e.stride = stride;
    e.match_column = zero_class + 1;
    e.lexer_rows = t.regex_lex_max_states;
  }
  e.byte_class = data.byte_class.data();
  if (t.context_lex_contexts > 0 && !ignore_context && t.context_lex_state) {
    e.context_rows = t.context_lex_state;
    e.context_count = t.context_lex_max_states;
  }

  e.error_token = t.standard_token_error;
  e.eos_token = t.standard_token_eos;
  e.names = t.regex_tokens;
  e.name_count = t.max_regex_tokens;
  e.strings = t.string_tokens;
  e.string_count = t.max_string_tokens;
}

bool build_engine_lexer(const parser_tables& t, engine_table_data& data, bool ignore_context) {
  data = engine_table_data();
  build_lexer_rows(t, data, ignore_context);
  return data.tables.cells != nullptr;
}

bool build_engine_tables(const parser_tables& t, engine_table_data& data, std::string& why,
                         bool ignore_context, std::size_t dense_limit) {
  data = engine_table_data();
  engine_tables& e = data.tables;
  if (!t.transition_state_index || !t.transition_tokens || !t.transition_actions || !t.reductions)
    return refuse(why, "no transition or reduction tables");
  const int states = t.max_transition_state_index - 1;
  if (states < 2) return refuse(why, "fewer than two states");
  if (t.max_reductions < 1) return refuse(why, "no reductions");
  // Every run inside the tables, ascending (or starting with ANY), every action a state or a
  // production of the tables.
  data.any_actions.assign(static_cast<std::size_t>(states), 0);
  int max_token = -1;
  for (int s = 0; s < states; ++s) {
    const int sin = t.transition_state_index[s];
    const int next = t.transition_state_index[s + 1];
    if (sin < 0 || next <= sin || next > t.max_transition_tokens || next > t.max_transition_actions)
      return refuse(why, "a transition run outside the tables");
    const int* tokens = t.transition_tokens + sin;
    const bool any = tokens[0] == t.standard_token_any;
    for (int i = 0; i < next - sin - 1; ++i) {
      if (!any && i > 0 && tokens[i - 1] >= tokens[i]) return refuse(why, "a transition run out of order");
      if (tokens[i] < 0) return refuse(why, "a negative token in a run");
      const int a = t.transition_actions[sin + i];
      if (a >= states || -a >= t.max_reductions) return refuse(why, "an action beyond the tables");
      max_token = std::max(max_token, tokens[i]);
    }
    if (any) data.any_actions[static_cast<std::size_t>(s)] = t.transition_actions[sin];
  }
  // Reductions: counts >= 0, a left-hand side that is not the error token.
  data.reductions.assign(static_cast<std::size_t>(t.max_reductions) * 3, 0);
  for (int p = 0; p < t.max_reductions; ++p) {
    const reduction& r = t.reductions[p];
    const int lhs = r.token < 0 ? -r.token : r.token;
    if (p > 0 && (r.states < 0 || r.terminals < 0 || lhs < 0 || lhs == t.standard_token_error))
      return refuse(why, "a reduction the engine cannot take");
    data.reductions[static_cast<std::size_t>(p) * 3] = r.token;
    data.reductions[static_cast<std::size_t>(p) * 3 + 1] = r.states;
    data.reductions[static_cast<std::size_t>(p) * 3 + 2] = r.terminals;
    if (p > 0) max_token = std::max(max_token, lhs);
  }
  // Dense rows, a power of two wide, when they fit; total when they also cover every token the
  // scanner can return (its matches, end of input, the error token) and the recovery token.
  std::vector<int> scanned{t.standard_token_eos, t.standard_token_error};
  if (t.standard_token_recover >= 0) scanned.push_back(t.standard_token_recover);
  if (t.regex_lex_state_action && t.regex_lex_max_states > 1 && t.regex_lex_max_actions > 0) {
    const std::size_t cells = static_cast<std::size_t>(t.regex_lex_max_states) *
                              static_cast<std::size_t>(t.regex_lex_max_actions);
    for (std::size_t i = static_cast<std::size_t>(t.regex_lex_max_actions); i < cells; ++i)
      if (t.regex_lex_state_action[i] < 0) scanned.push_back(-t.regex_lex_state_action[i]);
    if (t.regex_lex_state_match)
      for (int r = 1; r < t.regex_lex_max_states; ++r)
        if (t.regex_lex_state_match[r] != 0) scanned.push_back(t.regex_lex_state_match[r]);
  }
  std::sort(scanned.begin(), scanned.end());
  scanned.erase(std::unique(scanned.begin(), scanned.end()), scanned.end());
  const bool coverable = !scanned.empty() && scanned.front() >= 0 && scanned.back() < (1 << 16);
  if (coverable) max_token = std::max(max_token, scanned.back());
  const std::size_t tokens = static_cast<std::size_t>(max_token + 1);
  unsigned shift = 0;
  while ((std::size_t{1} << shift) < tokens) ++shift;
  const std::size_t width = std::size_t{1} << shift;
  if (max_token >= 0 && width <= dense_limit / static_cast<std::size_t>(states)) {
    data.dense.assign(static_cast<std::size_t>(states) * width, 0);
    for (int s = 0; s < states; ++s) {
      int* row = data.dense.data() + (static_cast<std::size_t>(s) << shift);
      const int sin = t.transition_state_index[s];
      const int next = t.transition_state_index[s + 1];
      if (const int any = data.any_actions[static_cast<std::size_t>(s)]) {
        std::fill(row, row + tokens, any);
        continue;
      }
      for (int i = sin; i < next - 1; ++i) row[t.transition_tokens[i]] = t.transition_actions[i];
    }
    // Without a recovery token the error token has no action: the parse ends on it.
    if (t.standard_token_recover < 0 && t.standard_token_error >= 0 &&
        static_cast<std::size_t>(t.standard_token_error) < tokens)
      for (int s = 0; s < states; ++s)
        data.dense[(static_cast<std::size_t>(s) << shift) + static_cast<std::size_t>(t.standard_token_error)] = 0;
    e.dense = data.dense.data();
    e.shift = shift;
    e.width = static_cast<int>(tokens);
    // The pairs of total tables, up to 1 Mi entries.
    bool packable = coverable && static_cast<std::size_t>(states) * width <= (std::size_t{1} << 20);
    for (int p = 1; p < t.max_reductions && packable; ++p) {
      const reduction& r = t.reductions[p];
      packable = r.states < (1 << 7) && r.terminals < (1 << 6) && (r.token < 0 ? -r.token : r.token) < (1 << 16);
    }
    if (packable) {
      data.pairs.assign(data.dense.size() * 2, 0);
      for (std::size_t i = 0; i < data.dense.size(); ++i) {
        const int a = data.dense[i];
        data.pairs[2 * i] = a;
        if (a < 0) {
          const reduction& r = t.reductions[-a];
          const int lhs = r.token < 0 ? -r.token : r.token;
          data.pairs[2 * i + 1] = (r.terminals << 24) | (r.states << 17) | ((r.token < 0 ? 1 : 0) << 16) | lhs;
        }
      }
      e.pairs = data.pairs.data();
    }
    e.total = packable;
  }
  // The recovery index: a state is entered on a terminal unless a reduction has the token of
  // its transition on its left.
  std::vector<char> lhs(tokens + 1, 0);
  for (int p = 1; p < t.max_reductions; ++p)
    lhs[static_cast<std::size_t>(std::abs(t.reductions[p].token))] = 1;
  data.on_terminal.assign(static_cast<std::size_t>(states), 0);
  for (int i = 0; i < t.max_transition_tokens && i < t.max_transition_actions; ++i) {
    const int a = t.transition_actions[i], tk = t.transition_tokens[i];
    if (a <= 0 || a >= states || tk < 0) continue;
    const bool nonterminal = static_cast<std::size_t>(tk) < lhs.size() && lhs[static_cast<std::size_t>(tk)];
    data.on_terminal[static_cast<std::size_t>(a)] = nonterminal ? 0 : 1;
  }

  build_lexer_rows(t, data, ignore_context);

  e.states = states;
  e.token_count = t.max_tokens;
  e.run_index = t.transition_state_index;
  e.run_tokens = t.transition_tokens;
  e.run_actions = t.transition_actions;
  e.any_actions = data.any_actions.data();
  e.reductions = data.reductions.data();
  e.reduction_count = t.max_reductions;
  e.on_terminal = data.on_terminal.data();
  e.error_token = t.standard_token_error;
  e.eos_token = t.standard_token_eos;
  e.goal_token = t.standard_token_goal;
  e.recover_token = t.standard_token_recover;
  e.names = t.regex_tokens;
  e.name_count = t.max_regex_tokens;
  e.strings = t.string_tokens;
  e.string_count = t.max_string_tokens;
  e.productions = t.productions;
  e.production_count = t.max_productions;
  return true;
}
#endif  // KELP_PARSE_ENGINE
