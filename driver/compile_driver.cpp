#include "driver/compile_driver.h"

#include <fstream>

#include "driver/conflict_options.h"
#include "grammar/bnf_reader.h"
#include "grammar/xbnf_parser.h"
#include "automaton/stages.h"
#include "output/output_stages.h"
#include "regex/automaton_lexer.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/options.h"
#include "output/output_files.h"
#include "support/text.h"

namespace {

// The compile run, one stage after the other, each taking what the one before returned and
// told by options what the command line asked of it. The conflicts of a state are resolved and
// reported as its closure ends, inside build_states, which is where their reports belong.
// Whatever stage the run ends in, the conflict options (--explain, --report, --conflicts-fail)
// have the last word on the automaton built so far.
int compile(const grammar_model& grammar, const grammar_source& source, const std::string& grammar_file,
            const compile_options& options) {
  analysed_grammar analysed = analyse(grammar, source, options.trace);
  if (analysed.status != 0) {
    print("Warnings: %3d\n", analysed.warnings);
    print("Errors:   %3d\n", analysed.errors);
    return analysed.status;
  }
  const auto finish = [&](automaton& a, int status) {
    return after_conflicts(a, options.features, grammar_file, status);
  };
  const ordered_grammar ordered = order(std::move(analysed), options.trace);
  const bool log_conflicts = options.features.explain || !options.features.report.empty();
  state_set states = build_states(ordered, options.merge, options.listings, log_conflicts);
  settled_automaton lr = settle_actions(std::move(states), options.input_tokens);
  automaton_lexers lexers;
  if (const int failed = build_lexers(lr.get(), options.lexers, lexers)) return finish(lr.get(), failed);
  lr.get().report(options.listings, lexers.summary());
  if (options.emit.output_file.empty()) return finish(lr.get(), 0);  // no output, so no tables either
  const output_tables tables = build_tables(lr.get(), lexers, options.tables);
  return finish(lr.get(), emit(lr.get(), tables, options.emit));
}

}  // namespace

int xbnf_kelp(const std::string& grammar_file, const compile_options& options) {
  print("\n");
  print("%s: reading grammar file: %s\n", app.name, grammar_file.c_str());
  std::ifstream in = infilestream(grammar_file);
  if (!in) throw_exception("%s", fileerror().c_str());
  // Reader errors are exceptions: they leave here, and the reader with its tables goes with
  // the stack. The automaton, which refers to the reader's tables, ends with compile().
  xbnf_parser reader(&in, options.read.char_codes, options.read.extensions, options.read.debug);
  reader.parse();
  in.close();

  grammar_source source;
  source.data_directory = dirname(grammar_file);
  source.base_name = basename_without_extension(grammar_file);
  source.source_name = "<none>";
  return compile({reader.tokens(), reader.productions(), reader.code_blocks()}, source, grammar_file, options);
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
  // The automaton, which refers to the reader's tables, ends with compile().
  bnf_reader reader(reading);
  const int read = reader.read(in);
  in.close();
  if (read != 0) return read;

  grammar_source source;
  source.directory = dirname(grammar_file);
  source.data_directory = source.directory;
  source.base_name = basename_without_extension(grammar_file);
  source.source_name = grammar_file;
  source.text = &reader.text();
  return compile({reader.tokens(), reader.productions(), reader.code_blocks()}, source, grammar_file, options);
}
