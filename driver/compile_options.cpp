// Turns the command line's option counters into the options of one compile run.
#include "driver/compile_options.h"

compile_options compile_options_of(const option_settings& o, const long_option_settings& long_options,
                                   const std::string& build_stamp, const std::string& command_line) {
  compile_options c;
  c.features = long_options;
  c.legacy_reader = o['O'] != 0;
  c.read.char_codes = o['c'];
  c.read.extensions = o['X'];
  c.read.transitions = o.Cx;
  c.read.parse_tree = o.Cp;
  c.read.lex_debug = o.Ct;
  c.read.debug = o['G'];
  c.trace.debug = o['G'];
  c.trace.progress = o['P'] != 0;

  // The level keeps the count while the listing flag below only asks whether there was one: a
  // count of 2 gives level 2 and merged true.
  c.merge.level = o['l'];
  // Any one of the four is enough: -Us alone turns on listings and states, and leaves transitions
  // and input_tokens false.
  c.merge.listings = o['U'] || o.Ux || o.Us || o.Ui;
  c.merge.transitions = o.Ux != 0;
  c.merge.states = o.Us != 0;
  c.merge.input_tokens = o.Ui != 0;
  // Takes the values trace has at this point, so both of its fields must be set above.
  c.merge.trace = c.trace;
  c.merge.reference = long_options.lalr_reference;

  // -k asks for the per-state tokens too, but only -i lists them: with -k alone this is true and
  // listings.input_tokens is false.
  c.input_tokens = o['i'] || o['k'];
  c.lexers.context_aware = o['k'] != 0;
  c.lexers.debug = o['G'];

  c.listings.goal = o['g'] != 0;
  c.listings.tokens = o['t'] != 0;
  c.listings.productions = o['p'] != 0;
  c.listings.transitions = o['x'] != 0;
  c.listings.states = o['s'] != 0;
  c.listings.input_tokens = o['i'] != 0;
  c.listings.merged = o['l'] != 0;
  c.listings.context_lexer = o['k'] != 0;
  c.listings.signatures = o['G'] != 0;

  c.tables.default_reductions = o['y'] != 0;

  c.emit.debug = o['G'];
  c.emit.template_file = o.m_value;
  c.emit.internal_template = o.M_value;
  c.emit.output_file = o.o_value;
  c.emit.build_stamp = build_stamp;
  c.emit.command_line = command_line;
  c.emit.allow_template_paths = long_options.allow_template_paths;
  return c;
}
