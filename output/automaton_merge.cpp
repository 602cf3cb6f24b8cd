/*
 * Turns a completed automaton into one table set and merges it with a template into the output
 * file. The merge step builds the tables first, lends them to the C++, CUP and Graphviz section
 * sets and to the registered makers, and then passes the list of sections to the template engine.
 * The run's texts, the lexer step and the maker list are function-local statics that callers
 * change through the returned references, which must happen before the merge.
 */
#include "output/automaton_merge.h"

#include "output/cpp_emitter.h"
#include "output/cup_emitter.h"
#include "output/graphviz_emitter.h"
#include "output/joos_writer.h"
#include "output/table_walks.h"
#include "regex/automaton_lexer.h"
#include "support/diagnostics.h"
#include "support/options.h"

merge_environment& template_merge_environment() {
  static merge_environment environment;
  return environment;
}

lexer_rows_step& output_lexer_rows() {
  static lexer_rows_step step = fill_lexer_rows;
  return step;
}

std::vector<section_maker>& template_section_makers() {
  static std::vector<section_maker> makers = {make_java_sections, make_joos_sections};
  return makers;
}

void fill_lexer_rows(const automaton& a, parser_table_rows& rows) {
  const output_lexer_tables lexer = output_lexer_tables_of(a);
  // Returning here leaves rows exactly as the caller filled them.
  if (lexer.block.max_states <= 0 || !lexer.block.state_action || !lexer.block.state_match) return;
  const std::size_t rows_count = static_cast<std::size_t>(lexer.block.max_states);
  // The character columns come first, so their count is also the index of the SOL column. With 258
  // columns that would be 256 characters, SOL at 256 and EOL at 257.
  rows.regex_lex_chars = lexer_columns - 2;
  rows.regex_lex_SOL = lexer_columns - 2;
  rows.regex_lex_EOL = lexer_columns - 1;
  // The actions lie in one flat array, state after state, so the end is states times columns.
  rows.regex_lex_state_action.assign(lexer.block.state_action, lexer.block.state_action + rows_count * lexer_columns);
  rows.regex_lex_state_match.assign(lexer.block.state_match, lexer.block.state_match + rows_count);
  rows.context_lex_contexts = lexer.context_lex_contexts;
  rows.context_lex_state.clear();
  if (lexer.context_lex_max_states > 0 && lexer.context_lex_state)
    rows.context_lex_state.assign(lexer.context_lex_state, lexer.context_lex_state + lexer.context_lex_max_states);
}

parser_tables automaton_parser_tables(const automaton& a) {
  parser_table_rows rows = table_rows_of(a, opt['y'] != 0);
  if (lexer_rows_step step = output_lexer_rows()) step(a, rows);
  // Static, so a reference to this empty table stays valid after the return.
  static const token_table no_tokens;
  return make_parser_tables(rows, a.tokens ? *a.tokens : no_tokens);
}

void automaton_template_merge(automaton& a, const std::string& template_file, const std::string& internal_template,
                              const std::string& output_file) {
  if (output_file.empty()) return;
  // The section sets below refer to this object, so it must outlive the merge call.
  const parser_tables tables = automaton_parser_tables(a);
  static const token_table no_tokens;

  template_sources sources;
  sources.names = {a.base_name, a.directory, a.source_name, a.data_directory};
  sources.code_blocks = a.code_blocks;

  cpp_emitter_input input;
  input.tables = &tables;
  input.tokens = a.tokens;
  input.productions = a.productions;
  input.grammar_file_name = a.source_name;
  input.grammar_source = a.grammar_text;
  cpp_emitter cpp(input);
  sources.sections.push_back(&cpp);
  static const production_table no_productions;
  cup_emitter cup(a.tokens ? *a.tokens : no_tokens, a.productions ? *a.productions : no_productions, tables);
  graphviz_emitter graphviz(tables, debug_level);
  sources.sections.push_back(&cup);
  sources.sections.push_back(&graphviz);

  std::vector<std::unique_ptr<template_commands>> others;
  for (section_maker make : template_section_makers()) {
    others.push_back(make(a, tables, sources.files));
    // The list takes plain pointers while others keeps ownership; growing others moves only the
    // unique_ptrs, not the objects they point to.
    sources.sections.push_back(others.back().get());
  }

  const merge_environment& environment = template_merge_environment();
  (void)template_merge(template_file, internal_template, output_file, sources, environment.build_stamp,
                       environment.command_line);
}
