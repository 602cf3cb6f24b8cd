// The options of one compile run, built once from the command line's counters and handed to
// each stage: every stage reads its own part and nothing else.
#pragma once

#include <string>

#include "automaton/automaton.h"
#include "driver/long_options.h"
#include "output/output_stages.h"
#include "regex/automaton_lexer.h"
#include "support/options.h"

// What the readers are told.
struct read_options {
  int char_codes = 0;  // -c: single-character tokens take their character code
  int extensions = 0;  // -X: suffixed words add extension productions (legacy reader)
  int transitions = 0;  // -Cx: the default reader prints its transitions
  int parse_tree = 0;   // -Cp: the default reader prints its parse tree
  int lex_debug = 0;    // -Ct, -CM: the default reader's scanner trace level
  int debug = 0;        // -G
};

struct compile_options {
  bool legacy_reader = false;  // -O
  read_options read;           // -c, -X
  trace_options trace;         // -G, -P: analysis, ordering and the states
  merge_options merge;         // -l, -U
  bool input_tokens = false;   // -i or -k: the per-state input tokens
  lexer_options lexers;        // -k
  listing_options listings;    // -g -t -p -x -s -i, and the summary's form
  table_options tables;        // -y
  emit_options emit;           // -m -M -o, the build stamp and the command line
  long_option_settings features;  // the long options (--lint, --explain, ...)
};

// From the counters the option scanner filled; the texts of the run are passed in.
compile_options compile_options_of(const option_settings& counters, const long_option_settings& long_options,
                                   const std::string& build_stamp, const std::string& command_line);
