/*
 * Drives the regex compiler from the command line and prints each stage. Every expression joins
 * one set and has its NFA dumped; the set then becomes a DFA, dumped before and after compression,
 * and an optional string is run through the compressed one. The exit code is 0, 1 for an
 * expression that fails to compile, or 2 when no DFA results.
 */
#include "regex/test_modes.h"

#include <string>

#include "support/common_help.h"
#include "support/option_scanner.h"
#include "regex/regex.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/options.h"
#include "support/text.h"

namespace {

void print_regex_test_usage(bool full) {
  print_text("\n");
  print("  usage: %s -R \"regex\" ...\n", app.name);
  print_text("              [-m match_string]\n");
  print_text("              [-GWTV-?]\n");
  if (full) {
    print_text("\n");
    print("  %s -R tests the regex deterministic finite state (DFA) constructor \n", app.name);
    print_text("  that is used in to build the regex lexical scanner.\n");
    print_text("  \n");
    print_text("  -options:\n");
    print_common_option_lines();
    print_text("\n");
    print_text("  Example:\n");
    print_text("\n");
    print("    %s -R \"int\" \"while\" \"[0-9]+\" \"[A-Za-z_][A-Za-z_0-9]*\" -m \"integrity\"\n", app.name);
    print_text("\n");
  } else {
    print_text("\n");
    print("       use: %s -R? for more help\n", app.name);
    print_text("\n");
  }
}

}  // namespace

int regex_test_main(int argc, char** argv) {
  std::string match_string;
  option_form form;
  form.values = {{'m', "match_string", &match_string}};
  form.unknown = unknown_letters::ignore;
  scan_options(argc, argv, form);
  // As in the lexer test: without an expression there is nothing to compile.
  if (opt['?'] || argc <= 1) {
    // A bare call gets the short usage, and only -? adds the option list and example; both exit
    // with 0.
    print_regex_test_usage(opt['?'] != 0);
    return 0;
  }

  regex_options options;
  options.debug_level = opt['G'];
  regex rex(options);
  for (int k = 1; k < argc; ++k) {
    print("regex_test_main: regex %d is %s\n", k, argv[k]);
    // The argument position doubles as the match number, which must be above 0 because 0 means no
    // match.
    nfa_node* entry = rex.add_regex(argv[k], k);
    if (!entry) {
      print("regex_test_main: rex.add_regex(\"%s\", %d) failed\n", argv[k], k);
      return 1;
    }
    print_text("\n");
    print_text("NDFA:\n");
    print("Start %5d", entry->number);
    if (entry->match) print_text(" MATCH");
    print_text("\n");
    // Prints only nodes that no earlier dump of this set has shown, so expressions must be dumped
    // as they are added.
    rex.print_nfa_nodes(entry);
    print_text("\n");
  }
  print_text("regex_test_main: DFA compile:\n");
  if (!rex.nfa_to_dfa()) {
    print_text("regex_test_main: rex.compile() failed\n");
    return 2;
  }
  rex.print_dfa();
  print_text("regex_test_main: DFA compress:\n");
  // Merging renumbers the states, so numbers in the two dumps need not correspond.
  rex.dfa_compress();
  rex.print_dfa();
  if (opt['m']) {
    // With the usage example, "int" reaches a state matching 1 and 4, but "integrity" runs on and
    // stops where only 4 matches.
    const int r = rex.match(match_string);
    // Negative means no DFA; 0 takes the other branch, where expression(0) gives "<no match>".
    if (r < 0) {
      print("rex.match(\"%s\") = error %d\n", match_string.c_str(), r);
    } else {
      print("rex.match(\"%s\") = regex %d: %s\n", match_string.c_str(), r, rex.expression(r).c_str());
    }
  }
  return 0;
}
