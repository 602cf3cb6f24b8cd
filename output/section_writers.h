// The section writers: every marker command that writes a table section is answered by one of
// the template_commands objects that make_section_writers lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automaton/automaton.h"
#include "output/template_engine.h"
#include "output/transition_runs.h"
#include "runtime/parser_tables.h"

// What every section writer is made from: the completed automaton (with the grammar's tables
// and names), the table set the outputs carry with the runs of its sections 2 and 3 (which the
// set does not hold), and the data files that a writer may add.
struct section_writer_input {
  const automaton& a;
  const parser_tables& tables;
  const transition_runs& transitions;
  generated_files& files;
  int debug = 0;  // -G level
  std::string template_name;  // the internal template merged; empty for a template file (-m)
};

// The writers of one merge, in the order the engine asks them (after the one-line commands,
// before the grammar's named code blocks).
std::vector<std::unique_ptr<template_commands>> make_section_writers(const section_writer_input& input);
// Every marker the writers declare, writer by writer: the engine's section commands.
const std::vector<std::string>& section_markers();
