// The graphviz_ commands: the states, shifts, gotos and reductions of the automaton as a graph.
// Every line starts with the marker's indent. Node names: a state is "<number>" in quotes, a
// reduction R<production number>.
#include "output/graphviz_emitter.h"

#include <algorithm>
#include <ostream>

#include "support/text.h"

namespace {

// A null table, a number outside 0..count-1 and a null entry all give an empty string, so callers
// can look up token and production numbers unchecked.
const char* text_at(const char* const* texts, int count, int i) {
  if (!texts || i < 0 || i >= count || !texts[i]) return "";
  return texts[i];
}

// The maximum index is two more than the number of states: 12 means states 1..10. A null index
// table or a maximum of 2 or less means no states.
int state_count(const parser_tables& t) {
  return t.transition_state_index && t.max_transition_state_index > 2 ? t.max_transition_state_index - 2 : 0;
}

// The neighbour flags of one walk record, as the -G comment line shows them (no line feed).
std::string neighbour_comment(const action_record& r) {
  return strf("//  from: %d %s%d %s%d   to: %d %s%d %s%d", r.previous_state, r.new_state ? "{ " : "", r.state,
              r.state_end ? "} " : "", r.next_state, r.previous_action, r.group_start ? "{ " : "", r.action,
              r.group_end ? "} " : "", r.next_action);
}

std::string quoted_number(const char* prefix, int n) { return strf("\"%s%d\"", prefix, n); }

}  // namespace

std::vector<action_record> action_walk(const parser_tables& t) { return action_walk(t, transition_runs(t)); }

// Works in two passes: first each run's actions are copied and sorted within their state, then
// traces and neighbour fields are filled in. The second pass must wait for the sorting, since it
// moves records and a neighbour can belong to another state.
std::vector<action_record> action_walk(const parser_tables& t, const transition_runs& runs) {
  std::vector<action_record> walk;
  const int states = state_count(t);
  runs.each([&](const transition_run& run) {
    const int s = run.state;
    if (s < 1 || s > states) return;
    const int first = run.from;
    const int last = run.from + run.count - 1;  // the terminator
    // A count of 0 makes last = from - 1, so the run is dropped here; a count of 1 holds the
    // terminator alone and adds no records.
    if (first < 0 || last > t.max_transition_tokens || first > last) return;
    const std::size_t start = walk.size();
    for (int i = 0; i < run.count - 1; ++i) {
      action_record r;
      r.state = s;
      r.token = run.tokens[i];
      r.action = run.actions[i];
      walk.push_back(r);
    }
    // Reductions (no successor) first, then by target state; ties by token number.
    std::stable_sort(walk.begin() + static_cast<std::ptrdiff_t>(start), walk.end(),
                     [](const action_record& x, const action_record& y) {
                       // Every reduction gets the key 0, whatever its production, so its token
                       // decides. Actions -7 on token 9, 4 on token 2 and -3 on token 6 come out
                       // as -3, -7, 4.
                       const int tx = std::max(x.action, 0), ty = std::max(y.action, 0);
                       return tx != ty ? tx < ty : x.token < y.token;
                     });
  });
  // N + 1 is no state's number, so the comparisons below make the first record a new state and the
  // last one a state end without a special case.
  const int none = states + 1;
  for (std::size_t i = 0; i < walk.size(); ++i) {
    action_record& r = walk[i];
    const char* name = text_at(t.string_tokens, t.max_string_tokens, r.token);
    if (r.action < 0)
      r.trace = strf("state %d on %s %s %s", r.state, name, "_o->",
                     text_at(t.productions, t.max_productions, -r.action));
    else
      r.trace = strf("state %d on %s %s %d", r.state, name, "--->", r.action);
    const action_record* before = i > 0 ? &walk[i - 1] : nullptr;
    const action_record* after = i + 1 < walk.size() ? &walk[i + 1] : nullptr;
    r.previous_state = before ? before->state : none;
    r.previous_action = before ? before->action : none;
    r.next_state = after ? after->state : none;
    r.next_action = after ? after->action : none;
    r.new_state = r.state != r.previous_state;
    r.state_end = r.state != r.next_state;
    // Two reductions by one production form separate groups when another lies between them in
    // token order: -3, -7, -3 makes three groups, and so two edges to R3.
    r.group_start = r.action != r.previous_action || r.new_state;
    r.group_end = r.action != r.next_action || r.state_end;
  }
  return walk;
}

graphviz_emitter::graphviz_emitter(const parser_tables& tables, int debug_level)
    : t_(tables), debug_level_(debug_level) {}

// Tables and transitions are held by reference and by pointer, not copied, so both must outlive
// the emitter.
graphviz_emitter::graphviz_emitter(const parser_tables& tables, const transition_runs& transitions, int debug_level)
    : t_(tables), transitions_(&transitions), debug_level_(debug_level) {}

namespace {
using graphviz_section = void (graphviz_emitter::*)(std::ostream&, const std::string&) const;
// Both markers and run read this table, so a section added here is announced and dispatched
// without a change to either.
const std::pair<const char*, graphviz_section> graphviz_sections[] = {
      {"graphviz_states", &graphviz_emitter::graphviz_states},
      {"graphviz_shift_transitions", &graphviz_emitter::graphviz_shift_transitions},
      {"graphviz_reductions", &graphviz_emitter::graphviz_reductions},
      {"graphviz_reduce_transitions", &graphviz_emitter::graphviz_reduce_transitions},
};
}  // namespace

std::vector<std::string> graphviz_emitter::markers() { return marker_names(graphviz_sections); }

int graphviz_emitter::run(std::ostream& out, const std::string& command, const std::string&,
                          const std::string& indent) {
  for (const auto& [name, write] : graphviz_sections)
    if (command == name) {
      // The walk is made on the first graphviz command only: other outputs never need it.
      if (!walked_) walk_ = transitions_ ? action_walk(t_, *transitions_) : action_walk(t_);
      // A flag rather than a test for an empty walk_, so that tables with no live actions are not
      // walked again for each section.
      walked_ = true;
      (this->*write)(out, indent);
      return 0;
    }
  return 1;
}

std::string graphviz_emitter::label_of(int token) const {
  return escape_string(text_at(t_.regex_tokens, t_.max_regex_tokens, token));
}

std::string graphviz_emitter::production_of(int number) const {
  return text_at(t_.productions, t_.max_productions, number);
}

void graphviz_emitter::graphviz_states(std::ostream& out, const std::string& I) const {
  const int states = state_count(t_);
  for (int s = 1; s <= states; ++s) {
    const std::string node = strf("node [ shape = %s ];", s == 1 ? "doublecircle" : "circle");
    out << I << strf("%-32s %8s\n", node.c_str(), quoted_number("", s).c_str());
  }
}

// Reads walk_, which run fills; called directly before any run it writes nothing.
void graphviz_emitter::graphviz_shift_transitions(std::ostream& out, const std::string& I) const {
  for (const action_record& r : walk_) {
    // Comes before the filter, so at a non-zero debug level this section lists the neighbour flags
    // of reductions too.
    if (debug_level_ != 0) out << I << neighbour_comment(r) << "\n";
    if (r.action <= 0) continue;
    const std::string edge =
        strf("%8s -> %-8s", quoted_number("", r.state).c_str(), quoted_number("", r.action).c_str());
    const std::string line = strf("%20s  [ taillabel = \"%s\" ];", edge.c_str(), label_of(r.token).c_str());
    out << I << strf("%-90s // %s\n", line.c_str(), escape_whitespace(r.trace).c_str());
  }
}

void graphviz_emitter::graphviz_reductions(std::ostream& out, const std::string& I) const {
  // Production numbers start at 1 and the bound is exclusive: a max_productions of 4 gives nodes
  // R1, R2 and R3.
  for (int p = 1; p < t_.max_productions; ++p)
    out << I
        << strf("node [ shape = none ];  %10s [ label = \"%s\" ]\n", strf("R%d", p).c_str(),
                escape_string(production_of(p)).c_str());
}

void graphviz_emitter::graphviz_reduce_transitions(std::ostream& out, const std::string& I) const {
  std::string edge, label;
  bool empty = true;
  for (const action_record& r : walk_) {
    if (r.action >= 0) continue;
    if (debug_level_ != 0)
      out << I << neighbour_comment(r) << "          //" << escape_whitespace(r.trace) << "\n";
    if (r.group_start) {
      edge = strf("%8s -> %-8s", quoted_number("", r.state).c_str(), quoted_number("R", -r.action).c_str());
      label.clear();
      empty = true;
    }
    // The flag records that a token was added; label_of can return an empty string, so label alone
    // would not show it.
    if (!empty) label += ' ';
    label += label_of(r.token);
    empty = false;
    // The group's last record writes its one edge; state and action are the same throughout a
    // group, so r still describes all of it.
    if (r.group_end) {
      const std::string line = strf("%20s  [ taillabel = \"%s\" ];", edge.c_str(), label.c_str());
      const std::string comment = strf("state %d on %s %s %s", r.state, label.c_str(), "_o->",
                                       production_of(-r.action).c_str());
      out << I << strf("%-90s // %s\n", line.c_str(), escape_whitespace(comment).c_str());
    }
  }
}
