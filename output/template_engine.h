// The template engine: copies a template line by line and replaces each marker line
// "// >>>> kelp COMMAND ARGS" by the section its command writes. The sections come from
// template_commands objects (the C++, Java, joos, CUP and Graphviz emitters) that the compile
// driver hands in; the one-line commands and the grammar's named code blocks live here.
// The output is rendered into a staged file beside it, which takes the output's name only when
// the whole merge succeeded; a failed merge leaves the old output as it was.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grammar/grammar.h"

// ---- internal templates

// The template name for an internal template name and an output extension (none when the
// output file name has no dot). A name that is neither empty nor "default" is returned as
// given; otherwise the default row of that extension (case-sensitive), or the given name itself
// when there is no extension. None when the extension has no default template.
std::optional<std::string> find_internal_template(const std::string& name,
                                                  const std::optional<std::string>& extension);
// The text of an internal template (names and the aliases copper and gv, compared exactly);
// null for any other name. The text stays valid until release_internal_templates.
const std::string* internal_template_text(const std::string& name);
void release_internal_templates();

// The text after the last '.' of a file name; none when the name holds no '.'.
std::optional<std::string> file_extension(const std::string& file_name);

// ---- output information

// The texts the one-line commands print; rewritten before every merge.
struct output_info {
  std::string app_name;      // grammar base name
  std::string app_author = "AnonymousCoder";
  std::string kelp_version;  // "kelp: Version: 4.56.2.81 64 bit, Compiled: <stamp>"
  std::string file_source;   // grammar file name, runs of / and \ folded to one /
  std::string file_created;  // "dd/mm/yyyy at hh:mm.ss"
  std::string app_created;   // "dd/mm/yyyy"
  std::string joos_file_extension = "joos.dat";
  std::string command_line;  // the whole command line as one text
};

// What the compile driver knows about the grammar file, for the output information and the
// $name, $dir and $filename variables of marker arguments.
struct grammar_names {
  grammar_names() = default;
  grammar_names(std::string base, std::string directory, std::string file, std::string data = std::string())
      : base_name(std::move(base)), dir(std::move(directory)), file_name(std::move(file)), data_dir(std::move(data)) {}

  std::string base_name;  // file name without directory and extension
  std::string dir;        // "." for a name without directory; empty with -O
  std::string file_name;  // as given; "<none>" with -O
  // The grammar file's directory, where the data files of the joos_ markers go: their $dir.
  // Empty: dir.
  std::string data_dir;
};

// build_stamp is the "Mmm dd yyyy at hh:mm:ss" text of the build. The dates come from one
// clock reading per process, taken on the first call.
output_info prepare_output_info(const grammar_names& names, const std::string& build_stamp,
                                const std::string& command_line);
// Runs of consecutive slashes and backslashes become a single slash.
std::string fold_path_separators(const std::string& path);

// ---- commands

// A set of marker commands. run writes the section of command (every line starting with
// indent) and returns 0, or returns 1 without writing when the command is not one of its own.
// A section writer also declares, as a static markers(), the commands it answers: the engine's
// table of section commands is made of those (see template_sources::section_markers).
class template_commands {
 public:
  virtual ~template_commands() = default;
  [[nodiscard]] virtual int run(std::ostream& out, const std::string& command,
                                const std::string& args, const std::string& indent) = 0;
};

// The marker names of a writer's table of {marker, section} rows, in table order: a writer
// dispatches through its table and declares its markers from the same rows.
template <class Row, std::size_t N>
std::vector<std::string> marker_names(const Row (&rows)[N]) {
  std::vector<std::string> names;
  for (const Row& row : rows) names.emplace_back(row.first);
  return names;
}

// Files other than the main output that commands produce (the joos data files); staged with
// the main output and renamed with it, in the order added.
class generated_files {
 public:
  void add(const std::string& name, std::string content);
  const std::vector<std::pair<std::string, std::string>>& files() const { return files_; }

 private:
  std::vector<std::pair<std::string, std::string>> files_;
};

// Everything a merge draws on. sections are asked in order after the one-line commands;
// code_blocks (may be null) are the grammar's named code blocks, searched last.
struct template_sources {
  grammar_names names;
  output_info info;
  std::vector<template_commands*> sections;
  const code_block_list* code_blocks = nullptr;
  generated_files files;
  // The section commands: the markers the section writers declare. One of them that no
  // section set answers fails the merge; a marker with any other word that no code block
  // answers is a comment and stays as it is.
  std::vector<std::string> section_markers;
  int debug = 0;  // -G: a debug line per marker command
  // Section commands of the template that nothing answered, in order of first appearance.
  std::vector<std::string> unhandled;
  // --allow-template-paths: a data file may go anywhere, not only to the output's or the
  // grammar's directory.
  bool allow_any_data_path = false;
};

// Replaces $name, $dir and $filename (in that order, one replace-all pass each) in args.
void substitute_template_args(std::string& args, const grammar_names& names);
// The names for the args of command: a joos_ data file lands beside the grammar even where
// $dir is empty (the legacy reader), instead of in the root directory.
grammar_names names_for_command(const grammar_names& names, const std::string& command);

// Runs one marker command: the one-line commands, then each section set, then the first code
// block whose tag equals command. 0 when handled, 1 when nothing of that name exists.
[[nodiscard]] int template_merge_cmd(std::ostream& out, const std::string& command,
                                     const std::string& args, const std::string& indent,
                                     template_sources& sources);

// Copies the template from in to out, replacing the marker lines. Returns 0.
int merge_template_stream(std::istream& in, std::ostream& out, template_sources& sources);
// The scanner alone, with any command set (used by tests and by merge_template_stream).
int merge_template_stream(std::istream& in, std::ostream& out, template_commands& commands,
                          const grammar_names& names);
// The same over a template held in memory, [begin, end).
int merge_template_text(const char* begin, const char* end, std::ostream& out, template_commands& commands,
                        const grammar_names& names);

// Chooses the template (template_file from -m, else internal_name from -M, else the
// extension's default), merges it and writes output_file and the generated data files.
// An empty output_file does nothing. sources.info is filled here. Returns 0, or 1 after naming
// the section commands of the template that no section writer answered; nothing is written
// then.
int template_merge(const std::string& template_file, const std::string& internal_name,
                   const std::string& output_file, template_sources& sources,
                   const std::string& build_stamp, const std::string& command_line);

// Writes an internal template unchanged to output_file, or to standard output when it is
// empty. Returns 0.
int output_template(const std::string& name, const std::string& output_file);
