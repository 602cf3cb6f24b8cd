// A state's live actions are its active items: a completed item reduces by its production on
// its lookahead, any other goes to its successor on the token at its dot.
#include "output/table_walks.h"

#include <algorithm>
#include <functional>

#include "support/text.h"

namespace {

// A grammar without a token table, or a table without this token, falls back to 0, so the walk
// still has a number for its terminators.
int unknown_id(const automaton& a) { return a.grammar().tokens && a.grammar().tokens->unknown ? static_cast<int>(a.grammar().tokens->unknown->id) : 0; }
int any_id(const automaton& a) { return a.grammar().tokens && a.grammar().tokens->any ? static_cast<int>(a.grammar().tokens->any->id) : 0; }

// The walk, for any visitor; the records carry trace texts only with_trace. The table rows
// take tens of millions of records from a large automaton, each one straight to its visitor.
template <bool with_trace, class Visit>
void each_transition(const automaton& a, bool sentinel, bool default_reductions, Visit&& visit) {
  const int unknown = unknown_id(a);
  // One record serves the whole walk and is overwritten for each visit. A visitor that keeps
  // records must copy them.
  transition_record r;
  int index = 0;
  // The trace texts are made only when asked for: a large automaton has tens of millions.
  auto add = [&](int state, int token, int action, bool new_state, bool end, const auto& trace) {
    // Terminators and the sentinel are counted too, so the index is also the entry's position in
    // the flat arrays.
    r.index = index++;
    r.state = state;
    r.token = token;
    r.action = action;
    r.new_state = new_state;
    r.end_of_state = end;
    // Assigned on each record, so a terminator's empty text also clears the trace of the entry
    // before it.
    if constexpr (with_trace) r.trace = trace();
    (void)trace;
    visit(r);
  };
  const auto no_text = [] { return std::string(); };
  // State 0's run is this single record, both first and last of its run, so state 1 starts at
  // index 1.
  add(0, unknown, 0, true, true, no_text);
  std::vector<const production*> by_id;
  if (default_reductions && a.grammar().productions)
    for (const production* q : a.grammar().productions->productions) {
      // Ids may come in any order and with gaps: id 5 on an empty vector makes six slots, the
      // unfilled ones null.
      if (q->id >= by_id.size()) by_id.resize(q->id + 1, nullptr);
      by_id[q->id] = q;
    }
  std::vector<automaton::live_action> actions;
  for (const state* s : a.states) {
    bool first = true;
    // The default reduction is held as a negated production id, so only a value below 0 names one.
    if (default_reductions && s->lr_rank == 0 && s->default_reduction < 0) {
      // Widened before the sign is turned, so the negation can't overflow even for the lowest int;
      // -5 gives index 5.
      const std::size_t id = static_cast<std::size_t>(-static_cast<long long>(s->default_reduction));
      // A production that isn't found only shortens the trace; the action is emitted all the same.
      const production* p = id < by_id.size() ? by_id[id] : nullptr;
      add(s->number, any_id(a), s->default_reduction, true, false, [&] {
        return strf("state %d on %s %s %s", s->number, a.grammar().tokens && a.grammar().tokens->any ? a.grammar().tokens->any->name.c_str() : "ANY",
                    "_o->", p ? production_text(*p).c_str() : "");
      });
      first = false;
    } else {
      a.live_actions(s, actions);
      for (const automaton::live_action& act : actions) {
        const token* on = act.on;
        const int id = on ? static_cast<int>(on->id) : unknown;
        const char* name = on ? on->name.c_str() : "";
        if (act.reduce) {
          const production* p = act.reduce;
          // The sign tells the two kinds apart: reducing by production 2 gives -2, going to state
          // 2 gives 2.
          add(s->number, id, -static_cast<int>(p->id), first, false,
              [&] { return strf("state %d on %s %s %s", s->number, name, "_o->", production_text(*p).c_str()); });
        } else {
          const state* to = act.target;
          const int target = to ? to->number : 0;
          add(s->number, id, target, first, false,
              [&] { return strf("state %d on %s %s %d", s->number, name, "--->", target); });
        }
        first = false;
      }
    }
    // For a state with no live action, first is still true here: the terminator then opens and
    // closes the run, so no state's run is empty.
    add(s->number, unknown, 0, first, true, no_text);
  }
  // The sentinel opens a new run without ending one; its index equals the number of real entries.
  if (sentinel) add(0, unknown, 0, true, false, no_text);
}

}  // namespace

// The run-time flag picks one of two instantiations here, so the trace choice isn't tested again
// for each record.
void walk_transitions(const automaton& a, bool sentinel, bool default_reductions, bool with_trace,
                      const std::function<void(const transition_record&)>& visit) {
  if (with_trace)
    each_transition<true>(a, sentinel, default_reductions, visit);
  else
    each_transition<false>(a, sentinel, default_reductions, visit);
}

parser_table_rows table_rows_of(const automaton& a, bool default_reductions) {
  const transition_runs runs(a, default_reductions);
  parser_table_rows rows = table_rows_beside(a, runs);
  rows.transition_tokens.reserve(static_cast<std::size_t>(runs.entries()));
  rows.transition_actions.reserve(static_cast<std::size_t>(runs.entries()));
  // Both arrays grow by the same count for each run, which keeps token i and action i a pair.
  runs.each([&](const transition_run& r) {
    rows.transition_tokens.insert(rows.transition_tokens.end(), r.tokens, r.tokens + r.count);
    rows.transition_actions.insert(rows.transition_actions.end(), r.actions, r.actions + r.count);
  });
  return rows;
}

parser_table_rows table_rows_beside(const automaton& a, const transition_runs& runs) {
  parser_table_rows rows;
  const int unknown = unknown_id(a);
  rows.transition_state_index = runs.state_index();

  // Productions by id.
  if (a.grammar().productions) {
    std::uint32_t highest = 0;
    for (const production* p : a.grammar().productions->productions) highest = std::max(highest, p->id);
    // Ids index the rows directly, so the size is the highest id plus one: ids 1 to 5 give six
    // rows, with row 0 left as filler.
    rows.reductions.assign(highest + 1, reduction{unknown, 0, 0});
    rows.productions.assign(highest + 1, std::string());
    for (const production* p : a.grammar().productions->productions) {
      reduction& r = rows.reductions[p->id];
      const token* lhs = p->lhs();
      const int id = lhs ? static_cast<int>(lhs->id) : unknown;
      // The scope flag travels in the sign: a left side with id 8 is stored as -8 when the
      // production has a scope.
      r.token = p->has_scope ? -id : id;
      // The states to pop: the token count includes the left side, and NULLs push no state. "list
      // ::= list a" gives 3 - 0 - 1 = 2, "opt ::= NULL" gives 2 - 1 - 1 = 0.
      r.states = static_cast<int>(p->tokens.count()) - static_cast<int>(p->nulls) - 1;
      if (r.states < 0) r.states = 0;
      r.terminals = 0;
      for (std::uint32_t i = 0; i < p->rhs_count(); ++i) {
        const token* t = p->rhs(i);
        if (t->terminal && !t->nullable) ++r.terminals;
      }
      rows.productions[p->id] = production_text(*p);
    }
  } else {
    rows.reductions.assign(1, reduction{unknown, 0, 0});
    rows.productions.assign(1, std::string());
  }

  // Token texts by number.
  if (a.grammar().tokens) {
    std::uint32_t highest = 0;
    for (const token* t : a.grammar().tokens->tokens) highest = std::max(highest, t->id);
    rows.string_tokens.assign(highest + 1, std::string());
    rows.regex_tokens.assign(highest + 1, std::string());
    std::vector<bool> seen(highest + 1, false);
    for (const token* t : a.grammar().tokens->tokens) {
      // When several tokens share a number, the first in table order supplies both texts.
      if (seen[t->id]) continue;
      seen[t->id] = true;
      rows.string_tokens[t->id] = t->name;
      rows.regex_tokens[t->id] = t->friendly_name;
    }
  }

  for (const token* t : a.grammar().input_token_list) rows.input_tokens.push_back(static_cast<int>(t->id));

  // Until the lexer side fills them: no lexer rows but the dummy row 0, and no context lexer.
  rows.regex_lex_state_action.assign(258, 0);
  // Row 0 matches the error token, or 0 when the grammar has none.
  rows.regex_lex_state_match.assign(1, a.grammar().tokens && a.grammar().tokens->error ? static_cast<int>(a.grammar().tokens->error->id) : 0);
  return rows;
}
