// The grammar and automaton listings (-g -t -p -x -s -i, and -Ux -Us -Ui before merging),
// the item and state texts shared with the debug trace and the conflict reports, and the
// compile summary.
#include <cstddef>
#include <string>
#include <unordered_map>

#include "automaton/automaton.h"
#include "support/app.h"
#include "support/text.h"

namespace {

// Builds the grammar and automaton listings as text and prints them. The text builders are const
// and return strings: a dotted item goes into an item line, and item lines go into a state's
// block, while transitions get a compact form of their own. The print methods walk the productions
// or states in order and send out what the builders return; those that show items call expand on a
// state first. Grouped lines rest on chains of positions that link entries with equal keys, so
// that a group is gathered without comparing all pairs of items.
const std::string& display_name(const token* t) {
  const std::string& shown = t->regex ? t->printable_friendly_name : t->printable_name;
  return shown.empty() ? t->name : shown;
}

// For every entry, the position + 1 of the next later entry with the same key (0: none).
template <class Key>
std::vector<std::uint32_t> chain_by(std::size_t n, Key key) {
  std::vector<std::uint32_t> next(n, 0);
  std::unordered_map<std::uint64_t, std::uint32_t> later;
  // Walking backwards means the map holds the nearest later position for a key when an entry looks
  // it up. Keys 5, 8, 5 give 3, 0, 0: entry 0 points to entry 2, stored as 2 + 1.
  for (std::size_t i = n; i-- > 0;) {
    const std::uint64_t k = key(i);
    auto f = later.find(k);
    if (f != later.end()) next[i] = f->second;
    later[k] = static_cast<std::uint32_t>(i + 1);
  }
  return next;
}

}  // namespace

// The cursor counts positions in the token list with the left side at 0. For A ::= b c, cursor 1
// gives "A ::= . b c" and cursor 3, the list's size, gives "A ::= b c ." from the check after the
// loop.
std::string automaton::dotted_item_text(const item& it, bool quoted) const {
  const item_fields f = fields(it);
  const token_refs& list = f.production->tokens;
  std::string text;
  for (std::uint32_t i = 0; i < list.count(); ++i) {
    if (static_cast<std::int32_t>(i) == f.cursor) text += ". ";
    const token* t = list.get(i);
    text += quoted ? quoted_name(t) : t->printable_name;
    if (i == 0) text += " ::=";
    if (i + 1 < list.count()) text += ' ';
  }
  if (f.cursor == static_cast<std::int32_t>(list.count())) text += " .";
  return text;
}

std::string automaton::item_line(const state& s, std::size_t i) const {
  const item& it = s.items[i];
  const item_fields f = fields(it);
  std::string line;
  // The first two columns mark an item that takes part in a conflict and one that has lost one;
  // blanks keep the columns aligned.
  line += s.conflict_count(i) ? '?' : ' ';
  line += s.lost_count(i) ? 'X' : ' ';
  line += ' ';
  line += strf("%3d. ", static_cast<int>(f.production->id));
  if (f.scope && grammar_.scope_counter > 1) line += strf("%s:: ", f.scope->name.c_str());
  line += dotted_item_text(it, false);
  if (!f.completed) {
    const state* to = item_successor(it);
    line += "  --->  ";
    line += to ? strf("%d", to->number) : std::string("<no state>");
  } else {
    line += "  _o->  ";
    // A completed item shows its production's number negated where the others show a successor
    // state: production 12 reads -12.
    line += strf("%d", -static_cast<int>(f.production->id));
  }
  line += "  ";
  line += f.lookahead ? f.lookahead->printable_name : std::string("<no follow>");
  return line;
}

// Items are printed in list order, and a line is extended by the lookaheads of later items chained
// to it. The printed flags keep an item already shown that way from getting a line of its own.
std::string automaton::state_text(const state& s) const {
  std::string text = strf(" ---- %s %s state %d\n", s.accessing_token ? display_name(s.accessing_token).c_str() : "",
                          "--->", s.number);
  const std::size_t n = s.items.size();
  // items of one (production, dot) that differ only in lookahead share a line
  const std::vector<std::uint32_t> next = chain_by(n, [&](std::size_t i) { return pos_index_of(s.items[i]); });
  std::vector<char> printed(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (printed[i]) continue;
    text += "|  ";
    text += ' ';
    text += item_line(s, i);
    printed[i] = 1;
    // An item in a conflict keeps its own line, since the marks at the line's start speak for one
    // item only. The walk below passes over such items but goes on along the chain.
    if (s.conflict_count(i) == 0)
      for (std::uint32_t j = next[i]; j; j = next[j - 1]) {
        if (printed[j - 1] || s.conflict_count(j - 1) != 0) continue;
        text += ' ';
        text += item_lookahead(s.items[j - 1])->printable_name;
        printed[j - 1] = 1;
      }
    text += '\n';
  }
  text += " --------------------\n";
  return text;
}

std::string automaton::transition_text(const state& s) const {
  const std::size_t n = s.items.size();
  // reductions group by production, everything else by successor
  const std::vector<std::uint32_t> next = chain_by(n, [&](std::size_t i) {
    const item& it = s.items[i];
    // Bit 40 keeps the two kinds of key apart: production 7 and successor 7 would otherwise fall
    // into one group.
    return item_reduce(it) ? (1ULL << 40) | item_production(it)->id : static_cast<std::uint64_t>(it.successor);
  });
  std::vector<char> printed(n, 0);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (printed[i]) continue;
    const item& it = s.items[i];
    if (s.conflict_count(i)) text += "? ";
    if (s.lost_count(i)) text += "X ";
    text += strf("state %d on %s", s.number, display_name(item_cursor_token(it)).c_str());
    printed[i] = 1;
    const bool reduce = item_reduce(it);
    if (s.conflict_count(i) == 0)
      for (std::uint32_t j = next[i]; j; j = next[j - 1]) {
        if (printed[j - 1] || s.conflict_count(j - 1) != 0) continue;
        // Only a reduction adds the tokens of its group to the line. Other items with the same
        // successor are just marked printed, so the transition appears once.
        if (reduce) text += strf(" %s", display_name(item_cursor_token(s.items[j - 1])).c_str());
        printed[j - 1] = 1;
      }
    if (reduce) {
      text += strf("  %s  %s", "_o->", production_text(*item_production(it)).c_str());
    } else {
      text += strf("  %s", "--->");
      const state* to = item_successor(it);
      text += to ? strf("  %d", to->number) : std::string("  <null>");
    }
    text += '\n';
  }
  return text;
}

std::string automaton::input_token_text(const state& s) const {
  std::string text;
  for (const token* t : s.input_tokens()) {
    if (!text.empty()) text += ' ';
    if (!t->active) text += "eliminated?:";
    text += display_name(t);
  }
  return text;
}

std::string automaton::production_line(const production& p) const {
  return strf("%3d. ", static_cast<int>(p.id)) + strf("nulls: %2d  ", static_cast<int>(p.nulls)) +
         (p.reachable ? "reachable    " : "unreachable  ") + (p.terminating ? "terminating      " : "non-terminating  ") +
         production_text(p);
}

void automaton::print_goal() const {
  print("Goal\n\n");
  if (goal)
    print("  Goal is %s\n", goal->name.c_str());
  else
    print("  Goal is missing or dependent on useless productions\n");
  print("\n");
}

void automaton::print_productions() const {
  print("Productions\n\n");
  for (const production* p : productions->productions) print_text(production_line(*p) + "\n");
  print("\n");
}

// The text is built from the state's items and their counts, so expand has to come before it.
void automaton::print_transitions() {
  print("Transitions\n\n");
  for (state* s : states) {
    expand(s);
    print_text(transition_text(*s) + "\n");
  }
  print("\n");
}

void automaton::print_states(bool with_input_tokens, bool with_signatures) {
  print("States\n\n");
  for (state* s : states) {
    expand(s);
    print_text(state_text(*s));
    // The signature is printed only inside the input token section; with_signatures alone has no
    // effect.
    if (with_input_tokens) {
      print("|      %s\n", input_token_text(*s).c_str());
      if (with_signatures) print("|      %s\n", s->input_signature().c_str());
      print(" --------------------\n");
    }
    print("\n");
  }
  print("\n");
}

void automaton::print_input_tokens() {
  print("Input Tokens by State\n\n");
  for (const state* s : states) print("%5d. %s\n", s->number, input_token_text(*s).c_str());
  print("\n");
}

// The three merge figures are printed as stored, with no subtraction here, so they must be set
// before a call with merged true. Without merging the count comes from the state list itself.
void automaton::print_summary(bool merged, bool context_lexer, const lexer_summary& lexers) const {
  if (merged)
    print("Parser States:    %d - %d merged = %d\n", states_before_merge, merge_count, states_after_merge);
  else
    print("Parser States:    %d\n", static_cast<int>(states.count()));
  if (context_lexer) {
    print("Lexical Contexts: %d\n", lexers.contexts);
    // Contextual rows are what the combined table has beyond the ordinary one: 50 combined and 40
    // ordinary rows print as 40 normal + 10 contextual = 50 total.
    print("Lexical States:   %d normal + %d contextual = %d total\n", lexers.ordinary_rows,
          lexers.combined_rows - lexers.ordinary_rows, lexers.combined_rows);
  } else {
    print("Lexical States:   %d\n", lexers.ordinary_rows);
  }
  print("\n");
  print("Shift-Reduce conflicts:  %d\n", shift_reduce_conflicts);
  print("Reduce-Reduce conflicts: %d\n", reduce_reduce_conflicts);
  if (precedence_) print("Settled by precedence:   %d\n", precedence_settled);
  print("Warnings: %3d\n", grammar_.warnings + warnings);
  print("Errors:   %3d\n", grammar_.errors);
  print("\n");
}
