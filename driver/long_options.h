// Long options (--name, --name=value, --name value): features beyond the single-letter options.
// They are taken out of the argument array before the single-letter scanner sees it, and only
// when no test mode (-I, -R, -L) is asked for: there, words beginning with "--" are arguments
// of their own (a regular expression, an input) and keep their meaning. A long option this
// table does not know is left where it is, so it ends as it always did ("unknown option").
#pragma once

#include <string>

struct long_option_settings {
  bool help = false;     // --help: the compile usage, as -? prints it
  bool version = false;  // --version: the version line, as -V prints it
  bool lint = false;     // --lint: warnings about the traps of the grammar format
  bool explain = false;  // --explain: counterexamples for the reported conflicts
  double explain_seconds = 0;    // --explain-time=SECONDS (0: the default bound)
  bool conflicts_fail = false;   // --conflicts-fail: status 1 when a conflict was reported
  std::string report;            // --report=FILE.html: the browsable report of the automaton
  bool allow_template_paths = false;  // --allow-template-paths: marker file names anywhere
  // --lalr-reference, known to test builds only: -l takes the canonical states and the merge
  // where it would build the LALR(1) states directly, for the suite to compare the two.
  bool lalr_reference = false;
};

// Removes the long options it knows from argv (argc shrinks) and returns their settings. An
// option that needs a value and has none, or a value that does not read, prints a message and
// ends the process with status 1, as the single-letter scanner does.
long_option_settings take_long_options(int& argc, char** argv);

// True when argv asks for a test mode (-I, -R or -L in a single-dash word before any "--" word).
bool asks_for_test_mode(int argc, char** argv);
