// kelp_interpreter and kelp_recreate_bnf: load a generated parser's tables and run the parser
// engine on them, with the reporting options of the command line.
#include "driver/interpreter.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "output/table_source_reader.h"
#include "runtime/parser.h"
#include "driver/app.h"
#include "support/diagnostics.h"
#include "support/options.h"
#include "support/text.h"

namespace {

// The table source reader's options from the command line.
table_source_options reader_options() {
  table_source_options options;
  options.debug_level = opt['G'];
  return options;
}

// Loads the tables and names the program after the grammar as soon as the file has named it,
// so that a load error after that point speaks with the grammar's name too.
int load_named(const char* source_file, parser& p) {
  std::string app_name;
  try {
    const int loaded = load_table_set(source_file, p, app_name, reader_options());
    if (!app_name.empty()) set_program_name(app_name);
    return loaded;
  } catch (const app_exception&) {
    if (!app_name.empty()) set_program_name(app_name);
    throw;
  }
}

}  // namespace

int kelp_interpreter(const char* source_file, const std::string& input, const char* input_file) {
  if (source_file == nullptr) throw_exception("interpreter filename is NULL");
  if (*source_file == '\0') throw_exception("interpreter filename is blank");

  parser p(kout());
  p.whitespace_option(opt['w']);
  p.transitions_option(opt['x']);
  p.parse_tree_option(opt['p']);
  p.lex_debug_option(opt['t']);
  p.aflag = opt['a'];
  p.nflag = opt['n'];
  p.rflag = opt['r'];
  p.sflag = opt['s'];
  p.lflag = opt['l'];
  p.eflag = opt['e'];
  p.kflag = opt['k'];
  p.Gflag = opt['G'];
#ifdef KELP_TEST_BUILD
  // The suite compares the parse engine with the parser class's own loop on the same input.
  if (std::getenv("KELP_TEST_PARSER_LOOP")) p.use_engine = false;
#endif

  const int loaded = load_named(source_file, p);
  p.program_name = app.name;
  if (loaded != 0) return loaded;

  int result = 0;
  if (!input.empty() || input_file != nullptr) check_parse_tables(p);
  if (!input.empty()) {
    if (opt['B']) print("\ninput_string = \"%s\"\n\n", input.c_str());
    std::istringstream in(input);
    result = p.execute(in);
    if (result != 0) return result;
  }
  if (input_file != nullptr) {
    if (opt['B']) print("\ninput_filename = \"%s\"\n\n", input_file);
    std::ifstream in = infilestream(input_file, std::ios::in | std::ios::binary);
    // The same finished text in kelp -I and every generated program, without a raising place.
    if (!in.good()) throw app_exception("input file: " + fileerror());
    result = p.execute(in);
  }
  return result;
}

int kelp_recreate_bnf(const char* source_file) {
  if (source_file == nullptr) throw_exception("interpreter filename is NULL");
  if (*source_file == '\0') throw_exception("interpreter filename is blank");
  {
    std::ifstream probe = infilestream(source_file, std::ios::in | std::ios::binary);
    if (!probe.good()) throw_exception("interpreter source file: %s", source_file);
  }
  parser p(kout());
  const int loaded = load_named(source_file, p);
  if (loaded != 0) return loaded;
  // A file may hold max_productions without the productions array itself.
  if (p.productions == nullptr && p.max_productions > 1)
    throw_exception("%s: the productions table is missing", source_file);
  p.print_productions();
  return 0;
}
