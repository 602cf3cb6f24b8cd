#include "driver/compile_driver.h"

#include <fstream>
#include <memory>

#include "automaton/automaton.h"
#include "grammar/xbnf_parser.h"
#include "output/automaton_merge.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

// build, then complete, then the merge; the automaton is destroyed by the caller's scope.
int run_automaton(automaton& a, token_table& tokens, production_table& productions, code_block_list& blocks,
                  const std::string& template_file, const std::string& internal_template,
                  const std::string& output_file) {
  const int built = a.build(&tokens, &productions, &blocks);
  if (built != 0) {
    print("Warnings: %3d\n", a.reader_warnings + a.warnings);
    print("Errors:   %3d\n", a.errors);
    return built;
  }
  const int status = a.complete();
  if (status == 0) automaton_template_merge(a, template_file, internal_template, output_file);
  return status;
}

}  // namespace

int xbnf_kelp(const std::string& grammar_file, const std::string& template_file,
              const std::string& internal_template, const std::string& output_file) {
  print("\n");
  print("%s: reading grammar file: %s\n", app.name, grammar_file.c_str());
  std::ifstream in = infilestream(grammar_file);
  if (!in) throw_exception("%s", fileerror().c_str());
  // Reader errors are exceptions: they leave here, and the reader with its tables goes with
  // the stack.
  auto reader = std::make_unique<xbnf_parser>(&in);
  reader->parse();
  in.close();

  int status;
  {
    automaton a;
    a.directory = "";
    a.data_directory = dirname(grammar_file);
    a.base_name = basename_without_extension(grammar_file);
    a.source_name = "<none>";
    a.reader_warnings = 0;
    status = run_automaton(a, reader->tokens(), reader->productions(), reader->code_blocks(), template_file,
                           internal_template, output_file);
  }
  reader.reset();
  return status;
}

int bnf_kelp(const std::string& grammar_file, const std::string& template_file,
             const std::string& internal_template, const std::string& output_file) {
  (void)template_file;
  (void)internal_template;
  (void)output_file;
  // The default reader runs the runtime parser over its built-in tables; until those exist
  // there is nothing that could read the file, so say so instead of pretending.
  print("\n");
  print("%s: reading grammar file: %s\n", app.name, grammar_file.c_str());
  print("%s: the default grammar reader is not built yet; use -O for the legacy reader\n", app.name);
  return 1;
}
