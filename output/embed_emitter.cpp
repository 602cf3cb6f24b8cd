/*
 * Writes the generated sections of an embeddable C++ parser: guards, namespace, value type, engine
 * tables, terminal-value function and the switch over reductions. run picks a section by marker
 * name, and each section reads the input stored at construction. The namespace is settled once
 * there and shared by the guards and the namespace lines. The engine tables are built while
 * generating and written as plain arrays, followed by a function that points a table set at them,
 * so the array names in those two halves must agree. The names given to the value code writer in
 * the constructor must likewise match the identifiers the emitted functions use.
 */
#include "output/embed_emitter.h"

#include "output/table_sections.h"
#include "output/transition_runs.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <utility>
#include <vector>

#include "runtime/engine_build.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {
// The guard macro part of a namespace: upper case, "::" and other non-identifier bytes as "_".
std::string macro_part(const std::string& name) {
  // For example, my::calc becomes MY__CALC, one underscore for each colon. The conversion to
  // unsigned char is needed because the ctype functions are undefined for negative values other
  // than EOF.
  std::string out;
  for (const char ch : name) {
    const unsigned char u = static_cast<unsigned char>(ch);
    out += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
  }
  return out;
}

// C++ has no empty arrays, so a null or empty table is written as a single 0. The name then still
// exists for code that refers to it, but the array's size does not tell the number of entries;
// counts are emitted separately.
void int_array(std::ostream& out, const char* name, const int* values, int count) {
  out << "const int " << name << "[] = {";
  if (!values || count <= 0) {
    out << "0};\n";
    return;
  }
  for (int i = 0; i < count; ++i) out << (i % 20 == 0 ? "\n    " : " ") << values[i] << ",";
  out << "\n};\n";
}

// An empty table becomes one nullptr, for the same reason as in int_array.
void text_array(std::ostream& out, const char* name, const char* const* values, int count) {
  out << "const char* const " << name << "[] = {";
  if (!values || count <= 0) {
    out << "nullptr};\n";
    return;
  }
  for (int i = 0; i < count; ++i) out << "\n    " << c_literal(values[i]) << ",";
  out << "\n};\n";
}

// These names must match the comparisons in run: a marker listed here but not tested there would
// be announced and then answered with 1.
const char* const markers_of_embed[] = {
    "embed_begin",     "embed_end",        "embed_namespace_open", "embed_namespace_close",
    "embed_value_type", "embed_tables",    "embed_token_value",    "embed_semantics",
};
}  // namespace

// A kelp_namespace block with text wins and is taken as written apart from trimming, so it may
// hold a::b; a blank one is passed over and the search goes on. Otherwise the base name is made an
// identifier: calc-2 gives calc_2, 3d gives grammar_3d, and an empty name gives grammar_.
std::string embed_namespace(const code_block_list* blocks, const std::string& base_name) {
  if (blocks)
    for (const code_block* b : *blocks)
      if (b->tag == "kelp_namespace" && !trimmed_text(b->code).empty()) return trimmed_text(b->code);
  std::string name;
  for (const char ch : base_name) {
    const unsigned char u = static_cast<unsigned char>(ch);
    name += std::isalnum(u) || u == '_' ? ch : '_';
  }
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "grammar_" + name;
  return name;
}

// Members are initialised in the order the class declares them, not the order written here. in_
// must therefore be declared ahead of namespace_ and code_, which both read it.
embed_emitter::embed_emitter(embed_emitter_input input)
    : in_(std::move(input)),
      namespace_(embed_namespace(in_.code_blocks, in_.base_name)),
      // @k is a std::string made from the terminal's view into the input; error recovery drops
      // the values of what it pops as it pops (drop_value).
      code_(value_code_input{in_.tokens, in_.grammar_file_name, in_.grammar_source, "values", "token_value",
                             text_reference_form{"std::string(argv[", "])"}, false}) {}

std::vector<std::string> embed_emitter::markers() {
  return std::vector<std::string>(std::begin(markers_of_embed), std::end(markers_of_embed));
}

// Returns 0 once a section is written and 1 for an unknown marker, with nothing written. The
// marker's indent is ignored, as the sections lay out their own lines.
int embed_emitter::run(std::ostream& out, const std::string& command, const std::string& args,
                       const std::string&) {
  if (command == "embed_begin") begin(out, args);
  else if (command == "embed_end") end(out, args);
  else if (command == "embed_namespace_open") namespace_open(out);
  else if (command == "embed_namespace_close") namespace_close(out);
  else if (command == "embed_value_type") value_type(out);
  else if (command == "embed_tables") tables(out);
  else if (command == "embed_token_value") token_value(out);
  else if (command == "embed_semantics") semantics(out);
  else return 1;
  return 0;
}

const code_block* embed_emitter::block(const char* tag) const { return find_value_block(in_.code_blocks, tag); }

// The interface half is guarded once per translation unit; the implementation half also stays
// out where KELP_INTERFACE_ONLY is defined.
void embed_emitter::begin(std::ostream& out, const std::string& args) const {
  // Any argument other than implementation, an empty one included, selects the interface half.
  // Namespace my::calc then gives the guard KELP_MY__CALC_INTERFACE.
  const std::string part = trimmed_text(args) == "implementation" ? "IMPLEMENTATION" : "INTERFACE";
  const std::string guard = "KELP_" + macro_part(namespace_) + "_" + part;
  if (part == "IMPLEMENTATION")
    out << "#if !defined(KELP_INTERFACE_ONLY) && !defined(" << guard << ")\n";
  else
    out << "#ifndef " << guard << "\n";
  out << "#define " << guard;
}

void embed_emitter::end(std::ostream& out, const std::string& args) const {
  out << "#endif  // " << (trimmed_text(args) == "implementation" ? "implementation" : "interface");
}

// A name such as a::b opens as a C++17 nested namespace definition, so the single brace in
// namespace_close ends it whole.
void embed_emitter::namespace_open(std::ostream& out) const { out << "namespace " << namespace_ << " {"; }

void embed_emitter::namespace_close(std::ostream& out) const { out << "}  // namespace " << namespace_; }

void embed_emitter::value_type(std::ostream& out) const {
  const code_block* b = block("kelp_value_type");
  const std::string type = b ? trimmed_text(b->code) : std::string();
  // Without a type, or with a blank block, the alias falls back to no_value, which must be
  // declared where this line lands.
  out << "using value_type = " << (type.empty() ? std::string("no_value") : type) << ";";
}

void embed_emitter::tables(std::ostream& out) const {
  // The engine's tables are made from the whole arrays of sections 2 and 3: a set that does not
  // hold them (a compile run's) gets them here from its runs.
  whole_transitions whole;
  const parser_tables t = with_whole_transitions(*in_.tables, in_.transitions, whole);
  // The tables are built before anything is written, so a refused set throws with the reason and
  // leaves the output untouched. The last argument of the call limits the dense rows to 262144.
  engine_table_data data;
  std::string why;
  // Dense action rows only for tables of moderate size: a larger array costs the compiler more
  // than the search of the runs costs the parser.
  if (!build_engine_tables(t, data, why, false, std::size_t{1} << 18))
    throw app_exception("the embed template cannot take these tables: " + why);
  // A reference into data, which must stay alive until the last line is written.
  const engine_tables& e = data.tables;
  out << "// ---- the parser tables, prepared for the parse engine\n";
  // All arrays are written, even empty ones, because some are named unconditionally in
  // compiled_tables below.
  int_array(out, "transition_tokens", t.transition_tokens, t.max_transition_tokens);
  int_array(out, "transition_actions", t.transition_actions, t.max_transition_actions);
  int_array(out, "transition_state_index", t.transition_state_index, t.max_transition_state_index);
  int_array(out, "dense_actions", data.dense.data(), static_cast<int>(data.dense.size()));
  int_array(out, "dense_pairs", data.pairs.data(), static_cast<int>(data.pairs.size()));
  int_array(out, "any_actions", data.any_actions.data(), static_cast<int>(data.any_actions.size()));
  int_array(out, "reductions", data.reductions.data(), static_cast<int>(data.reductions.size()));
  // The productions whose case does something (see production_case).
  std::vector<int> acting(static_cast<std::size_t>(t.max_reductions > 0 ? t.max_reductions : 1), 0);
  // A flag stays 0 for a production that merely passes its value on, and for all of them when
  // there is no production table. Ids beyond the reduction count are skipped rather than written
  // past the end.
  if (in_.productions)
    for (const production* p : in_.productions->productions)
      if (p->id < acting.size() && !passes_value_on(*p, in_.tokens)) acting[p->id] = 1;
  // acting has at least one entry, even with no reductions, so this list is never empty.
  out << "const unsigned char has_action[] = {";
  for (std::size_t i = 0; i < acting.size(); ++i) out << (i % 40 == 0 ? "\n    " : " ") << acting[i] << ",";
  out << "\n};\n";
  out << "const unsigned char on_terminal[] = {";
  // The cast makes the stream print numbers; an unsigned char would come out as a raw character.
  for (std::size_t i = 0; i < data.on_terminal.size(); ++i)
    out << (i % 40 == 0 ? "\n    " : " ") << static_cast<int>(data.on_terminal[i]) << ",";
  out << "\n};\n";
  text_array(out, "string_tokens", t.string_tokens, t.max_string_tokens);
  text_array(out, "regex_tokens", t.regex_tokens, t.max_regex_tokens);
  text_array(out, "productions", t.productions, t.max_productions);
  int_array(out, "lexer_cells", data.cells.data(), static_cast<int>(data.cells.size()));
  int_array(out, "byte_class", data.byte_class.data(), static_cast<int>(data.byte_class.size()));
  int_array(out, "lexer_bytes", data.direct.data(), static_cast<int>(data.direct.size()));
  int_array(out, "context_rows", e.context_rows, e.context_rows ? e.context_count : 0);
  out << "// Whether the dense rows answer for every token (the parse loop then checks no bound).\n";
  out << "constexpr int table_form = " << (e.total ? 1 : 2) << ";\n";
  out << "\n// The tables above as the engine's table set; made once, read by every parser object.\n";
  // The emitted function is inline, so several translation units may hold it, and its local static
  // is initialised once, on the first call, even with several threads.
  out << "inline const engine_tables& compiled_tables() {\n";
  out << "  static const engine_tables set = [] {\n";
  out << "    engine_tables s;\n";
  // count always writes its assignment, while array writes one only when the table is present;
  // otherwise the member keeps whatever engine_tables gives it by default.
  auto count = [&](const char* name, long value) { out << "    s." << name << " = " << value << ";\n"; };
  auto array = [&](const char* name, const char* source, bool present) {
    if (present) out << "    s." << name << " = " << source << ";\n";
  };
  count("states", e.states);
  count("token_count", e.token_count);
  // The emitted array may hold just the placeholder 0; testing the engine's own pointer keeps the
  // set from taking that for a real row.
  array("dense", "dense_actions", e.dense != nullptr);
  count("shift", static_cast<long>(e.shift));
  count("width", e.width);
  out << "    s.total = " << (e.total ? "true" : "false") << ";\n";
  array("pairs", "dense_pairs", e.pairs != nullptr);
  array("run_index", "transition_state_index", true);
  array("run_tokens", "transition_tokens", true);
  array("run_actions", "transition_actions", true);
  array("any_actions", "any_actions", true);
  array("reductions", "reductions", true);
  count("reduction_count", e.reduction_count);
  array("on_terminal", "on_terminal", true);
  // This flag array comes from the productions examined above, not from the engine's table set.
  array("has_action", "has_action", true);
  count("error_token", e.error_token);
  count("eos_token", e.eos_token);
  count("goal_token", e.goal_token);
  count("recover_token", e.recover_token);
  array("names", "regex_tokens", e.names != nullptr);
  // The count is forced to 0 when the pointer is absent, so that no reader walks a missing array;
  // strings, productions and context rows follow the same rule.
  count("name_count", e.names ? e.name_count : 0);
  array("strings", "string_tokens", e.strings != nullptr);
  count("string_count", e.strings ? e.string_count : 0);
  array("productions", "productions", e.productions != nullptr);
  count("production_count", e.productions ? e.production_count : 0);
  array("cells", "lexer_cells", e.cells != nullptr);
  count("stride", e.stride);
  count("match_column", e.match_column);
  count("sol_column", e.sol_column);
  count("eol_column", e.eol_column);
  count("lexer_rows", e.lexer_rows);
  array("byte_class", "byte_class", true);
  array("direct", "lexer_bytes", e.direct != nullptr);
  out << "    s.anchored = " << (e.anchored ? "true" : "false") << ";\n";
  array("context_rows", "context_rows", e.context_rows != nullptr);
  count("context_count", e.context_rows ? e.context_count : 0);
  out << "    return s;\n";
  out << "  }();\n";
  out << "  return set;\n";
  out << "}";
}

// The emitted signature defines a member outside its class and must match the declaration in
// parser::engine. The last argument repeats the parameter name used in that signature, so the two
// change together.
void embed_emitter::token_value(std::ostream& out) const {
  code_.token_value_function(out, "value_type parser::engine::token_value(std::string_view kelp_text, int token)",
                             block("kelp_token_value"), std::string(), "kelp_text");
}

void embed_emitter::semantics(std::ostream& out) const {
  // The parameter and local names are part of a contract: the constructor has terminal text
  // written as std::string(argv[...]), which needs the argv declared here.
  out << "inline int parser::engine::actions(int red, int argc, const kelp_runtime::engine_args& args,\n";
  out << "                                   std::string& error) {\n";
  out << "  const auto argv = args.argv();\n  const auto argt = args.argt();\n";
  // A grammar whose cases use none of these would otherwise draw unused-variable warnings.
  out << "  (void)argc;\n  (void)argv;\n  (void)argt;\n  (void)error;\n";
  out << "  switch (red) {\n";
  if (in_.productions)
    for (const production* p : in_.productions->productions) code_.production_case(out, *p, "    ");
  // Takes every reduction number without a case, and keeps the switch valid when there are no
  // productions. Control that leaves the switch returns 0.
  out << "    default:\n      break;\n";
  out << "  }\n";
  out << "  return 0;\n";
  out << "}";
}
