// The last two stages of a compile run: the table set from the completed automaton and its
// lexers, and the template merge that writes the output file through the section writers.
#pragma once

#include <memory>
#include <string>

#include "automaton/automaton.h"
#include "output/table_rows.h"
#include "output/transition_runs.h"
#include "regex/automaton_lexer.h"
#include "runtime/parser_tables.h"

// What the command line tells the table stage.
struct table_options {
  bool default_reductions = false;  // -y
};

// What the command line tells the merge: the template choice and the output file, and the two
// texts of the run that the merge prints.
struct emit_options {
  std::string template_file;      // -m
  std::string internal_template;  // -M
  std::string output_file;        // -o; empty writes nothing
  std::string build_stamp;        // "Mmm dd yyyy at hh:mm:ss"
  std::string command_line;       // the whole command line as one text
  int debug = 0;                  // -G: the section writers' traces
  bool allow_template_paths = false;  // --allow-template-paths: data files anywhere
};

// Sections 10-12 from the lexers: the plain lexer, or the combined context-aware tables with
// their entry points when -k built them.
void fill_lexer_rows(const automaton_lexers& lexers, parser_table_rows& rows);

// The table set the outputs of a completed automaton carry. The entries of sections 2 and 3 are
// not held (tables.transition_tokens and transition_actions are null, their counts set): the
// writers take them run by run from transitions, which reads the automaton's action cells.
struct output_tables {
  std::unique_ptr<const transition_runs> transitions;
  parser_tables tables;
};
output_tables build_tables(const automaton& a, const automaton_lexers& lexers, const table_options& options);

// Chooses the template and writes the output file with every marker's section. 0, or 1 when
// the template holds markers that no section writer handles (nothing is written then). Other
// failures are raised.
[[nodiscard]] int emit(const automaton& a, const output_tables& tables, const emit_options& options);
