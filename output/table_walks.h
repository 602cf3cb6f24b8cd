// The table walks: the rows of the parser table set in their fixed order, read from a completed
// automaton and the grammar's tables. Every output form takes its rows from here, so that all
// of them list the same entries in the same order. The lexer rows (sections 10-12) come from
// the lexer side and are not filled here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "automaton/automaton.h"
#include "output/table_rows.h"
#include "output/transition_runs.h"

// One record of the transition walk.
struct transition_record {
  int index = 0;        // running entry index in the flat arrays
  int state = 0;        // 0 for the pre-built first record and the sentinel
  int token = 0;
  int action = 0;       // > 0 go to state, < 0 reduce by production -action, 0 error
  bool new_state = false;
  bool end_of_state = false;  // the terminator {UNKNOWN, 0} of a run
  std::string trace;          // "state %d on %s ---> %d" / "state %d on %s _o-> %s"; empty for terminators
};

// State 0's run, then every state in list order (numbers 1..N): its live actions in item
// order (ascending token id once the items are sorted), then the terminator. With
// default_reductions (-y) a state whose only actions reduce by one production p gets {ANY, -p}
// and the terminator. The sentinel (state 0, UNKNOWN, 0, new-state) comes last when asked for.
// One record at a time; trace texts only with with_trace.
void walk_transitions(const automaton& a, bool sentinel, bool default_reductions, bool with_trace,
                      const std::function<void(const transition_record&)>& visit);

// Rows of sections 2-9. Productions are placed by id (gaps give {UNKNOWN, 0, 0} and ""); token
// texts by token number up to the highest ("" where no token has the number).
parser_table_rows table_rows_of(const automaton& a, bool default_reductions);
// The same rows without the entries of sections 2 and 3, which the writers take from runs (made
// from the same automaton); section 4 is the runs' state index.
parser_table_rows table_rows_beside(const automaton& a, const transition_runs& runs);
