// The direct matcher of the regex test mode and the DFA dump.
#include "regex/regex.h"
#include "support/text.h"

namespace {

bool is_eol_class(int c) { return c == 0 || c == 10 || c == 13; }

}  // namespace

// Walks the DFA from dfa_start_ and returns the match number of the state where the walk stops,
// not of an earlier accepting state; -1 means there is no DFA. Since c starts at 0, which counts
// as a line end, a ^SOL transition is tried before the first character is read.
int regex::match(const std::string& text) {
  if (!dfa_start_) return -1;
  const char* p = text.c_str();
  const dfa_state* s = dfa_start_;
  int c = 0;
  bool at_end = false;  // the terminating NUL has been read; nothing follows it
  for (;;) {
    print("match: s:%03d m:%03d c = '%s'\n", s->number, s->match, regex_symbol_text(c).c_str());
    if (is_eol_class(c) && s->transition[regex_sol]) {
      s = s->transition[regex_sol];
      print("match: s:%03d m:%03d ^SOL\n", s->number, s->match);
    }
    // Tested after the SOL step, so a state reached by the terminating NUL can still take its ^SOL
    // transition.
    if (at_end) return s->match;
    // Carriage returns are dropped, and p stays on the NUL so that it can't run past the string.
    do {
      c = static_cast<unsigned char>(*p);
      if (c != 0) ++p;
    } while (c == 13);
    if (c == 0) at_end = true;
    if (c > 127) return 0;
    // EOL$ consumes no input: the newline or NUL must still find a transition from the state it
    // leads to.
    if (is_eol_class(c) && s->transition[regex_eol]) {
      s = s->transition[regex_eol];
      print("match: s:%03d m:%03d EOL$\n", s->number, s->match);
    }
    if (!s->transition[c]) return s->match;
    s = s->transition[c];
  }
}

void regex::print_dfa() const {
  print_text("\n");
  print_text("DFA:\n");
  if (dfa_start_) {
    print("Start %5d", dfa_start_->number);
    if (dfa_start_->match) print(" MATCH %d", dfa_start_->match);
    print_text("\n");
    for (const dfa_state* s : reachable_states()) {
      // One line per target, in the order of the first symbol that leads to it.
      std::vector<const dfa_state*> targets;
      std::vector<std::string> symbols;
      // Symbols that share a target are gathered on one line, so a state with many transitions
      // stays readable.
      for (int x = 0; x < regex_symbol_count; ++x) {
        const dfa_state* t = s->transition[x];
        if (!t) continue;
        std::size_t k = 0;
        while (k < targets.size() && targets[k] != t) ++k;
        if (k == targets.size()) {
          targets.push_back(t);
          symbols.emplace_back();
        }
        symbols[k] += regex_symbol_text(x);
      }
      for (std::size_t k = 0; k < targets.size(); ++k) {
        std::string line = strf("State %5d on ", s->number) + symbols[k] + strf(" --> %d", targets[k]->number);
        if (targets[k]->match) line += strf(" MATCH %d", targets[k]->match);
        print_text(line + "\n");
      }
    }
  }
  print_text("\n");
}
