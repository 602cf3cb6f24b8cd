// The Graphviz sections: the pushdown automaton as a directed graph. States are circles (state
// 1, the start, a double circle), shifts and gotos solid edges labelled with their token,
// reductions text nodes R<production> reached by one dashed edge per group of lookaheads.
// Everything is read from the parser table set.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "output/template_engine.h"
#include "output/transition_runs.h"
#include "runtime/parser_tables.h"

// One record of the action walk: the live actions of every state 1..N, within a state those
// without a successor (the reductions) first, then by target state, ties by token number. So a
// state's reductions come in lookahead order whatever production they reduce by. A state that
// -y turned into {ANY, -p} yields that one record. Where a record has no neighbour, the
// neighbour fields hold N + 1.
struct action_record {
  int state = 0;
  int token = 0;
  int action = 0;  // > 0 shift or go to that state, < 0 reduce by production -action
  std::string trace;  // "state %d on %s ---> %d" / "state %d on %s _o-> %s"
  int previous_state = 0, next_state = 0, previous_action = 0, next_action = 0;
  bool new_state = false;    // the state differs from the previous record's
  bool group_start = false;  // the action differs from the previous record's, or new state
  bool group_end = false;    // the action differs from the next record's, or state end
  bool state_end = false;    // the next record belongs to another state
};
std::vector<action_record> action_walk(const parser_tables& tables);
// The same with the runs of sections 2 and 3 from transitions (for a set that does not hold them).
std::vector<action_record> action_walk(const parser_tables& tables, const transition_runs& transitions);

// graphviz_states, graphviz_shift_transitions, graphviz_reductions and
// graphviz_reduce_transitions. A non-zero debug_level adds a comment line per walk record.
// Labels are written in their C-string escaped form, and comments with their line breaks
// escaped, so that no token name can break the graph's syntax.
class graphviz_emitter : public template_commands {
 public:
  graphviz_emitter(const parser_tables& tables, int debug_level);
  graphviz_emitter(const parser_tables& tables, const transition_runs& transitions, int debug_level);
  // The markers run answers, in the order of its table.
  static std::vector<std::string> markers();
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override;

  void graphviz_states(std::ostream& out, const std::string& indent) const;
  void graphviz_shift_transitions(std::ostream& out, const std::string& indent) const;
  void graphviz_reductions(std::ostream& out, const std::string& indent) const;
  void graphviz_reduce_transitions(std::ostream& out, const std::string& indent) const;

 private:
  std::string label_of(int token) const;
  std::string production_of(int number) const;

  const parser_tables& t_;
  const transition_runs* transitions_ = nullptr;  // null: the set's own
  int debug_level_;
  std::vector<action_record> walk_;
  bool walked_ = false;
};
