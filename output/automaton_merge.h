// The template merge of a compile run: derives the table set from the completed automaton,
// sets up the C++ sections and any further section sets, and runs template_merge. Matches the
// compile drivers' merge step, so that the driver installs it as it stands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automaton/automaton.h"
#include "output/table_rows.h"
#include "output/template_engine.h"

// Texts of the run that the merge prints; the driver fills them once before compiling.
struct merge_environment {
  std::string build_stamp;   // "Mmm dd yyyy at hh:mm:ss"
  std::string command_line;  // the whole command line as one text
};
merge_environment& template_merge_environment();

// Sections 10-12 from the lexers built for the automaton: the plain lexer, or the combined
// context-aware tables with their entry points when -k built them. Without lexers (a null
// step, or no lexer step run) the set keeps only the dummy lexer row and no context lexer.
void fill_lexer_rows(const automaton& a, parser_table_rows& rows);
using lexer_rows_step = void (*)(const automaton& a, parser_table_rows& rows);
lexer_rows_step& output_lexer_rows();  // fill_lexer_rows unless replaced

// Further section sets (Java, joos, CUP, Graphviz emitters), asked after the C++ sections in
// the order registered. A maker may add data files to files.
using section_maker = std::unique_ptr<template_commands> (*)(const automaton& a, const parser_tables& tables,
                                                             generated_files& files);
std::vector<section_maker>& template_section_makers();

// The table set the outputs of a completed automaton carry (-y default reductions from the
// option counters).
parser_tables automaton_parser_tables(const automaton& a);

// The merge step of the compile drivers. Failures are raised.
void automaton_template_merge(automaton& a, const std::string& template_file, const std::string& internal_template,
                              const std::string& output_file);
