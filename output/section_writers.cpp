// The one list of section writers. A new output form is a template_commands class made from the
// table sections' input (or from the whole section_writer_input) that declares its markers,
// added to writer_kinds with one row; the engine needs nothing else.
#include "output/section_writers.h"

#include <string>
#include <utility>

#include "output/cpp_emitter.h"
#include "output/cpp_value_emitter.h"
#include "output/cup_emitter.h"
#include "output/embed_emitter.h"
#include "output/graphviz_emitter.h"
#include "output/java_emitter.h"
#include "output/joos_writer.h"
#include "output/lexer_index_writer.h"

namespace {
// Gathers the input that the table-driven writers share. The addresses taken here are those of the
// caller's table set and runs, since section_writer_input holds them by reference, so they stay
// good after the input itself is gone; emit passes a temporary. The address of a member held by
// value, such as template_name, would not outlast that temporary.
table_section_input table_input_of(const section_writer_input& in) {
  table_section_input input;
  input.tables = &in.tables;
  input.transitions = &in.transitions;
  input.tokens = in.a.grammar().tokens;
  input.productions = in.a.grammar().productions;
  input.grammar_file_name = in.a.grammar().source_file.source_name;
  input.grammar_source = in.a.grammar().source_file.text;
  return input;
}

// The writers, one row each: the markers the writer declares, and how it is made.
struct writer_kind {
  // Needs no writer object, so section_markers can collect the names before a merge has made one.
  std::vector<std::string> (*markers)();
  // A plain function pointer: the lambdas below convert to it only because they capture nothing,
  // so a writer can be built from these two arguments alone. Rows that need just one of them leave
  // the other unnamed.
  std::unique_ptr<template_commands> (*make)(const section_writer_input& input, const table_section_input& tables);
};
// Row order matters: both the writers and the marker list come out in this order, and a writer
// placed earlier is asked earlier.
const writer_kind writer_kinds[] = {
    // Ahead of the C++ sections, whose semantic cases it takes over when it has typed values.
    {&cpp_value_emitter::markers, [](const section_writer_input& in, const table_section_input& tables)
         -> std::unique_ptr<template_commands> {
       return std::make_unique<cpp_value_emitter>(cpp_value_emitter_input{in.a.grammar().tokens, in.a.grammar().productions,
                                                                          in.a.grammar().code_blocks, in.template_name,
                                                                          tables.grammar_file_name,
                                                                          tables.grammar_source});
     }},
    {&cpp_emitter::markers, [](const section_writer_input&, const table_section_input& tables)
         -> std::unique_ptr<template_commands> { return std::make_unique<cpp_emitter>(tables); }},
    {&cup_emitter::markers, [](const section_writer_input& in, const table_section_input&)
         -> std::unique_ptr<template_commands> {
       // Both pointers are dereferenced here, and this row runs for every merge, whatever the
       // template, so the grammar must have its tokens and productions by then.
       return std::make_unique<cup_emitter>(*in.a.grammar().tokens, *in.a.grammar().productions, in.tables);
     }},
    {&graphviz_emitter::markers, [](const section_writer_input& in, const table_section_input&)
         -> std::unique_ptr<template_commands> { return std::make_unique<graphviz_emitter>(in.tables, in.transitions, in.debug); }},
    {&java_emitter::markers, [](const section_writer_input&, const table_section_input& tables)
         -> std::unique_ptr<template_commands> { return std::make_unique<java_emitter>(tables); }},
    {&joos_emitter::markers, [](const section_writer_input& in, const table_section_input& tables)
         -> std::unique_ptr<template_commands> {
       // The one row that passes on the data files. emit supplies the same sources.files that it
       // later gives to the merge, so a file added by this writer is there for the merge.
       return std::make_unique<joos_emitter>(tables, in.a.grammar().source_file.base_name, in.files);
     }},
    {&embed_emitter::markers, [](const section_writer_input& in, const table_section_input& tables)
         -> std::unique_ptr<template_commands> {
       return std::make_unique<embed_emitter>(embed_emitter_input{&in.tables, &in.transitions, in.a.grammar().tokens, in.a.grammar().productions,
                                                                  in.a.grammar().code_blocks, in.a.grammar().source_file.base_name,
                                                                  tables.grammar_file_name, tables.grammar_source});
     }},
    {&lexer_index_writer::markers, [](const section_writer_input& in, const table_section_input&)
         -> std::unique_ptr<template_commands> { return std::make_unique<lexer_index_writer>(in.tables); }},
};
}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. Names are not made unique: a marker declared by two writers is listed twice.
const std::vector<std::string>& section_markers() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> names;
    for (const writer_kind& kind : writer_kinds)
      for (std::string& name : kind.markers()) names.push_back(std::move(name));
    return names;
  }();
  return all;
}

std::vector<std::unique_ptr<template_commands>> make_section_writers(const section_writer_input& input) {
  // Lives only until this function returns, so a writer must keep its own copy of whatever it
  // reads from it during the merge.
  const table_section_input tables = table_input_of(input);
  std::vector<std::unique_ptr<template_commands>> writers;
  // Makes one writer per row whether or not the template uses its markers.
  for (const writer_kind& kind : writer_kinds) writers.push_back(kind.make(input, tables));
  return writers;
}
