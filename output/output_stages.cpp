/*
 * Turns a completed automaton and its lexers into a table set, then merges that set into a
 * template to write the output file. build_tables makes the transition runs first, derives the
 * parser rows beside them, adds the lexer rows and converts the result; emit hands tables and runs
 * to the section writers and starts the merge. The runs go on reading the automaton's cells, so
 * the automaton has to outlive the output_tables.
 */
#include "output/output_stages.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "output/section_writers.h"
#include "output/template_engine.h"
#include "output/table_walks.h"

void fill_lexer_rows(const automaton_lexers& lexers, parser_table_rows& rows) {
  const output_lexer_tables lexer = output_lexer_tables_of(lexers);
  // Without states, or with either table null, rows stays as it was. The test for a positive count
  // also keeps a negative one out of the cast below.
  if (lexer.block.max_states <= 0 || !lexer.block.state_action || !lexer.block.state_match) return;
  const std::size_t rows_count = static_cast<std::size_t>(lexer.block.max_states);
  // SOL and EOL take the last two columns, so the number of character columns equals the index of
  // SOL.
  rows.regex_lex_chars = lexer_columns - 2;
  rows.regex_lex_SOL = lexer_columns - 2;
  rows.regex_lex_EOL = lexer_columns - 1;
  rows.regex_lex_state_action.assign(lexer.block.state_action, lexer.block.state_action + rows_count * lexer_columns);
  rows.regex_lex_state_match.assign(lexer.block.state_match, lexer.block.state_match + rows_count);
  rows.context_lex_contexts = lexer.context_lex_contexts;
  rows.context_lex_state.clear();
  if (lexer.context_lex_max_states > 0 && lexer.context_lex_state)
    rows.context_lex_state.assign(lexer.context_lex_state, lexer.context_lex_state + lexer.context_lex_max_states);
}

output_tables build_tables(const automaton& a, const automaton_lexers& lexers, const table_options& options) {
  output_tables out;
  auto runs = std::make_unique<const transition_runs>(a, options.default_reductions);
  parser_table_rows rows = table_rows_beside(a, *runs);
  fill_lexer_rows(lexers, rows);
  static const token_table no_tokens;
  out.tables = make_parser_tables(std::move(rows), a.grammar().tokens ? *a.grammar().tokens : no_tokens);
  // The count is read while runs still owns the object; the move below hands over the pointer and
  // leaves the object at its address.
  out.tables.max_transition_tokens = out.tables.max_transition_actions = runs->entries();
  out.tables.transition_tokens = out.tables.transition_actions = nullptr;
  out.transitions = std::move(runs);
  return out;
}

int emit(const automaton& a, const output_tables& tables, const emit_options& options) {
  if (options.output_file.empty()) return 0;
  template_sources sources;
  const grammar_source& file = a.grammar().source_file;
  sources.names = {file.base_name, file.directory, file.source_name, file.data_directory};
  sources.code_blocks = a.grammar().code_blocks;
  sources.allow_any_data_path = options.allow_template_paths;
  // The internal template the merge takes (a template file has none): writers may depend on it.
  std::string internal;
  if (options.template_file.empty())
    internal = find_internal_template(options.internal_template, file_extension(options.output_file)).value_or("");
  // Has to live through the merge, because sources.sections gets plain pointers to these writers.
  // Being declared after sources, the vector is destroyed before the sources.files its writers
  // were given.
  const std::vector<std::unique_ptr<template_commands>> writers =
      make_section_writers(section_writer_input{a, tables.tables, *tables.transitions, sources.files, options.debug, internal});
  for (const auto& writer : writers) sources.sections.push_back(writer.get());
  sources.section_markers = section_markers();
  sources.debug = options.debug;
  return template_merge(options.template_file, options.internal_template, options.output_file, sources,
                        options.build_stamp, options.command_line);
}
