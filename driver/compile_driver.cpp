#include "driver/compile_driver.h"

#include <fstream>

#include "driver/conflict_options.h"
#include "grammar/bnf_reader.h"
#include "grammar/xbnf_parser.h"
#include "output/automaton_merge.h"
#include "regex/automaton_lexer.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/options.h"
#include "support/text.h"

namespace {

// The reader's tables, for the run.
struct grammar_model {
  token_table& tokens;
  production_table& productions;
  code_block_list& code_blocks;
};

// The compile run, one stage after the other. Each stage works on what the one before left and
// is told by options what the command line asked of it. The conflicts of a state are resolved
// and reported as its closure ends, inside build_states, which is where their reports belong.
int compile(automaton& a, const grammar_model& grammar, const compile_options& options) {
  grammar.tokens.make_define_names_unique();
  if (const int failed = a.analyse(&grammar.tokens, &grammar.productions, &grammar.code_blocks, options.trace)) {
    print("Warnings: %3d\n", a.reader_warnings + a.warnings);
    print("Errors:   %3d\n", a.errors);
    return failed;
  }
  a.order(options.trace);
  if (!a.build_lalr_states(options.merge)) {
    a.build_states(options.trace);
    a.merge_states(options.merge);
  }
  a.settle_actions(options.input_tokens);
  automaton_lexers lexers;
  if (const int failed = build_lexers(a, options.lexers, lexers)) return failed;
  a.report(options.listings, lexers.summary());
  if (options.emit.output_file.empty()) return 0;  // no output, so no tables either
  const parser_tables tables = build_tables(a, lexers, options.tables);
  return emit(a, tables, options.emit);
}

}  // namespace

int xbnf_kelp(const std::string& grammar_file, const compile_options& options) {
  print("\n");
  print("%s: reading grammar file: %s\n", app.name, grammar_file.c_str());
  std::ifstream in = infilestream(grammar_file);
  if (!in) throw_exception("%s", fileerror().c_str());
  // Reader errors are exceptions: they leave here, and the reader with its tables goes with
  // the stack. The automaton is destroyed before the reader whose tables it refers to.
  xbnf_parser reader(&in, options.read.char_codes, options.read.extensions);
  reader.parse();
  in.close();

  automaton a;
  a.directory = "";
  a.data_directory = dirname(grammar_file);
  a.base_name = basename_without_extension(grammar_file);
  a.source_name = "<none>";
  a.reader_warnings = 0;
  a.log_conflicts = options.features.explain || !options.features.report.empty();
  const int status = compile(a, {reader.tokens(), reader.productions(), reader.code_blocks()}, options);
  return after_conflicts(a, options.features, grammar_file, status);  // --explain, --report, --conflicts-fail
}

int bnf_kelp(const std::string& grammar_file, const compile_options& options) {
  print("\n");
  print("%s: reading grammar file: %s\n", app.name, grammar_file.c_str());
  std::ifstream in = infilestream(grammar_file);
  if (!in) throw_exception("%s", fileerror().c_str());
  bnf_reader_options reading;
  reading.c_option = options.read.char_codes;
  reading.transitions = options.read.transitions;
  reading.parse_tree = options.read.parse_tree;
  reading.lex_debug = options.read.lex_debug;
  reading.debug_level = options.read.debug;
  // The automaton is destroyed before the reader whose tables it refers to.
  bnf_reader reader(reading);
  const int read = reader.read(in);
  in.close();
  if (read != 0) return read;

  automaton a;
  a.directory = dirname(grammar_file);
  a.data_directory = a.directory;
  a.base_name = basename_without_extension(grammar_file);
  a.source_name = grammar_file;
  a.grammar_text = &reader.text();
  a.reader_warnings = 0;
  a.log_conflicts = options.features.explain || !options.features.report.empty();
  const int status = compile(a, {reader.tokens(), reader.productions(), reader.code_blocks()}, options);
  return after_conflicts(a, options.features, grammar_file, status);  // --explain, --report, --conflicts-fail
}
