// The browsable report of an automaton (--report=FILE.html): one self-contained HTML file with
// the summary, the grammar (each production linked to the states that reduce by it), the
// conflicts with their explanations, every state with its items, lookaheads and actions
// (shifts and gotos linked to their targets), and the state diagram drawn by Graphviz's dot as
// inline SVG when dot is on the machine and the automaton is small enough to draw.
//
// Big automata stay usable: state sections are laid out only when they come into view, and the
// states index groups them in pages of a few hundred.
#pragma once

#include <string>
#include <vector>

#include "automaton/counterexample.h"

struct report_input {
  const automaton_view& view;
  const std::vector<clash>& clashes;
  const std::vector<conflict_pair>& pairs;
  const std::vector<explained_pair>& explained;  // one per pair, or empty
  std::string grammar_file;
  int shift_reduce = 0, reduce_reduce = 0;  // the conflict counts of the compile summary
};

// The page's text.
std::string html_report(const report_input& in, const std::string& drawing_svg, const std::string& drawing_note);

// Writes the report to file (the drawing made with dot when it can be); prints a message and
// returns false when the file cannot be written. Prints "%s: report: %s (%zu bytes)\n".
bool write_html_report(const report_input& in, const std::string& file);

// The state diagram as a Graphviz graph (states as circles, shifts and gotos solid, reductions
// dashed to their production's node).
std::string report_dot_graph(const automaton_view& view);
