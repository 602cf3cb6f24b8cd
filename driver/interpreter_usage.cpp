// The interpreter's option parsing and usage text.
#include "driver/interpreter.h"

#include <string>

#include "support/common_help.h"
#include "support/option_scanner.h"
#include "support/app.h"
#include "support/options.h"
#include "support/text.h"

// Prints the short usage, and with full set also the option list and examples; the short form ends
// instead with a pointer to -I?. No name is passed for the %s markers, so filling them is left to
// print_named_lines.
void print_interpreter_usage(bool full) {
  print_named_lines({"\n", "  usage: %s -I interpret_source_file.cpp { -f input_file | input_string... }\n",
                     "              [-xrtasnlpvewb]\n", "              [-GWTV-?]\n"});
  if (full) {
    print_named_lines(
         {"\n", "  %s -I interprets a source code file created from a %s grammar.bnf \n", "\n",
          "  %s -I is NOT a general C++ or Java interpreter, it just knows the structure \n",
          "  of %s generated source code and reads the tables from the cpp files it created. \n",
          "  The parser engine and options for the interpreter are identical to the compiled \n",
          "  version since they are built from same source.\n", "\n", "  -options:\n", "\n", "     -f infile\n",
          "     -x print transitions\n", "     -r print reductions\n",
          "     -t print tokens as they are read (-ttt... -K = max t's)\n",
          "     -a print terminal args with reductions\n",
          "     -s print top of parse tree stack with reductions (needs -p)\n",
          "     -n only print reductions that have terminal args\n", "     -l print lookahead with reductions\n",
          "     -p print parse tree, -pp print fancier parse tree\n", "     -v verbose, equivalent to -alrpptx\n",
          "     -e suppress expecting... output\n", "     -k don't use context aware lexing\n",
          "     -w don't ignore end of lines (\\n, \\f)  (\\r is always ignored)\n",
          "     -ww don't ignore any whitespace (\\n \\f \\v \\t ' ')   (\\r is always ignored)\n",
          "     -b print the BNF source for this program\n", "     -B print the input string or filename\n"});
    print_common_option_lines();
    print_named_lines(
         {"\n", "  Examples:\n", "\n", "    %s regex.bnf -o regex.cpp                -> compile regex.bnf to regex.cpp\n",
          "    %s -I regex.cpp -pp \"a*b+c?(this|that)\"  -> run the interpreter on regex.ccp with input string\n"});
  } else {
    print_named_lines({"\n", "       use: %s -I? for more help\n"});
  }
  print_named_lines({"\n"});
}

// Scans the options first, because every later choice reads the opt counters; then help, the -b
// output and interpreting are tried in that order, and the first that applies supplies the return
// value.
int interpreter_main(int argc, char** argv) {
  std::string input_file;
  option_form form;
  form.letters = "xrtasnlpekwbB";
  form.values = {{'f', "input_filename.ext", &input_file}};
  form.unknown = unknown_letters::fail;
  // The letter v is missing from form.letters and is handled here, since one v has to raise
  // several counters.
  form.hook = [](char letter) {
    if (letter != 'v') return hook_result::not_mine;
    // Counters are raised, not set, so -v adds to letters given separately: -t -v leaves opt['t']
    // at 2. The p counter goes up by 2 to equal -pp.
    for (const char c : {'a', 'l', 'r', 't', 'x'}) ++opt[c];
    opt['p'] += 2;
    ++opt['v'];
    return hook_result::taken;
  };
  scan_options(argc, argv, form);

  // The argc test also guards argv[1], which both calls below read. Running without a source file
  // prints the short help and still returns 0.
  if (opt['?'] || argc < 2) {
    print_interpreter_usage(opt['?'] != 0);
    return 0;
  }
  if (opt['b']) return kelp_recreate_bnf(argv[1]);
  std::string input;
  // The remaining arguments are joined by single spaces, so a + b given as three arguments becomes
  // "a + b"; with none, input stays empty.
  for (int i = 2; i < argc; ++i) {
    if (i > 2) input += ' ';
    input += argv[i];
  }
  return kelp_interpreter(argv[1], input, opt['f'] ? input_file.c_str() : nullptr);
}
