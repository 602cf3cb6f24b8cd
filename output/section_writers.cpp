// The one list of section writers. A new output form is a template_commands class made from the
// table sections' input (or from the whole section_writer_input), added here with one line;
// the engine needs nothing else.
#include "output/section_writers.h"

#include "output/cpp_emitter.h"
#include "output/cup_emitter.h"
#include "output/graphviz_emitter.h"
#include "output/java_emitter.h"
#include "output/joos_writer.h"

namespace {
table_section_input table_input_of(const section_writer_input& in) {
  table_section_input input;
  input.tables = &in.tables;
  input.tokens = in.a.tokens;
  input.productions = in.a.productions;
  input.grammar_file_name = in.a.source_name;
  input.grammar_source = in.a.grammar_text;
  return input;
}
}  // namespace

std::vector<std::unique_ptr<template_commands>> make_section_writers(const section_writer_input& input) {
  const table_section_input tables = table_input_of(input);
  std::vector<std::unique_ptr<template_commands>> writers;
  writers.push_back(std::make_unique<cpp_emitter>(tables));
  writers.push_back(std::make_unique<cup_emitter>(*input.a.tokens, *input.a.productions, input.tables));
  writers.push_back(std::make_unique<graphviz_emitter>(input.tables, input.debug));
  writers.push_back(std::make_unique<java_emitter>(tables));
  writers.push_back(std::make_unique<joos_emitter>(tables, input.a.base_name, input.files));
  return writers;
}
