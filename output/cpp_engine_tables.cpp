// The vogue program's parse engine tables, prepared here rather than by the program at start-up:
// the program then carries no table builder. Arrays of the program itself (the transition runs,
// the token names, the production texts) are named, not written again.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "output/table_sections.h"
#include "output/transition_runs.h"
#include "output/cpp_emitter.h"
#include "runtime/engine_build.h"

namespace {
void engine_int_array(std::ostream& out, const std::string& I, const char* name, const int* values, std::size_t count) {
  out << I << "const int " << name << "[] = {";
  if (!values || count == 0) {
    out << "0};\n";
    return;
  }
  for (std::size_t i = 0; i < count; ++i) out << (i % 20 == 0 ? "\n" + I + "    " : " ") << values[i] << ",";
  out << "\n" << I << "};\n";
}
}  // namespace

// kelp_engine_tables: the tables as build_engine_tables makes them from the program's table set
// (its dense limit and context rows; -k drops the context rows at run time), and the function
// prepared_engine_tables() that returns them, or null when the engine cannot take the set.
void cpp_emitter::cpp_engine_tables(std::ostream& out, const std::string& I) const {
  whole_transitions whole;
  const parser_tables t = with_whole_transitions(t_, input_.transitions, whole);
  engine_table_data data;
  std::string why;
  if (!build_engine_tables(t, data, why)) {
    out << I << "static const engine_tables* prepared_engine_tables() { return nullptr; }\n";
    return;
  }
  const engine_tables& e = data.tables;
  // Only the arrays the set points to, so that the program holds no unused one.
  auto ints = [&](const char* name, const std::vector<int>& values, const int* used) {
    if (used) engine_int_array(out, I, name, values.data(), values.size());
  };
  ints("kelp_engine_dense", data.dense, e.dense);
  ints("kelp_engine_pairs", data.pairs, e.pairs);
  ints("kelp_engine_any_actions", data.any_actions, e.any_actions);
  ints("kelp_engine_reductions", data.reductions, e.reductions);
  ints("kelp_engine_cells", data.cells, e.cells);
  ints("kelp_engine_byte_class", data.byte_class, e.byte_class);
  ints("kelp_engine_direct", data.direct, e.direct);
  if (e.on_terminal) {
    out << I << "const unsigned char kelp_engine_on_terminal[] = {";
    for (std::size_t i = 0; i < data.on_terminal.size(); ++i)
      out << (i % 40 == 0 ? "\n" + I + "    " : " ") << static_cast<int>(data.on_terminal[i]) << ",";
    out << "\n" << I << "};\n";
  }
  out << I << "static const engine_tables* prepared_engine_tables() {\n";
  out << I << "  static const engine_tables set = [] {\n";
  out << I << "    engine_tables s;\n";
  auto count = [&](const char* name, long value) { out << I << "    s." << name << " = " << value << ";\n"; };
  auto array = [&](const char* name, const char* source, bool present) {
    if (present) out << I << "    s." << name << " = " << source << ";\n";
  };
  auto flag = [&](const char* name, bool value) {
    out << I << "    s." << name << " = " << (value ? "true" : "false") << ";\n";
  };
  count("states", e.states);
  count("token_count", e.token_count);
  array("dense", "kelp_engine_dense", e.dense != nullptr);
  count("shift", static_cast<long>(e.shift));
  count("width", e.width);
  flag("total", e.total);
  array("pairs", "kelp_engine_pairs", e.pairs != nullptr);
  array("run_index", "transition_state_index", e.run_index != nullptr);
  array("run_tokens", "transition_tokens", e.run_tokens != nullptr);
  array("run_actions", "transition_actions", e.run_actions != nullptr);
  array("any_actions", "kelp_engine_any_actions", e.any_actions != nullptr);
  array("reductions", "kelp_engine_reductions", e.reductions != nullptr);
  count("reduction_count", e.reduction_count);
  array("on_terminal", "kelp_engine_on_terminal", e.on_terminal != nullptr);
  count("error_token", e.error_token);
  count("eos_token", e.eos_token);
  count("goal_token", e.goal_token);
  count("recover_token", e.recover_token);
  array("names", "regex_tokens", e.names != nullptr);
  count("name_count", e.name_count);
  array("strings", "string_tokens", e.strings != nullptr);
  count("string_count", e.string_count);
  array("productions", "productions", e.productions != nullptr);
  count("production_count", e.production_count);
  array("cells", "kelp_engine_cells", e.cells != nullptr);
  count("stride", e.stride);
  count("match_column", e.match_column);
  count("sol_column", e.sol_column);
  count("eol_column", e.eol_column);
  count("lexer_rows", e.lexer_rows);
  array("byte_class", "kelp_engine_byte_class", e.byte_class != nullptr);
  array("direct", "kelp_engine_direct", e.direct != nullptr);
  flag("anchored", e.anchored);
  array("context_rows", "context_lex_state", e.context_rows != nullptr);
  count("context_count", e.context_count);
  out << I << "    return s;\n";
  out << I << "  }();\n";
  out << I << "  return &set;\n";
  out << I << "}\n";
}
