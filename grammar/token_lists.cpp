// The token lists of a token table and the tokens listing: what the automaton and the lexer
// test mode both take from a token table alone.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "grammar/grammar.h"
#include "support/text.h"

namespace {
// The list's sort, in n log n when no two keys are equal: the order is then the sorted one
// whatever the method, and the list's quicksort would take quadratic time on the input, which
// is nearly sorted already.
template <class Less>
void sort_unique_keys(token_refs& tokens, Less less) {
  std::vector<token*> sorted(tokens.begin(), tokens.end());
  std::sort(sorted.begin(), sorted.end(), less);
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (!less(sorted[i - 1], sorted[i])) {
      tokens.sort(less);  // equal keys: their order is the quicksort's
      return;
    }
  tokens.clear();
  for (token* t : sorted) tokens.append(t);
}
}  // namespace

void build_token_lists(const token_table& tokens, token_refs& all_tokens, token_refs& input_tokens) {
  all_tokens.clear();
  input_tokens.clear();
  for (token* t : tokens.tokens) {
    all_tokens.append(t);
    if (t->terminal && t->real && t != tokens.recover) input_tokens.append(t);
  }
  sort_unique_keys(all_tokens, [](const token* a, const token* b) { return a->id < b->id; });
  sort_unique_keys(input_tokens, [](const token* a, const token* b) { return a->name < b->name; });
}

std::string token_listing_line(const token& t) {
  std::string line = strf("%4d.  ", static_cast<int>(t.id));
  line += t.goal ? "goal     " : t.real ? "real     " : "virtual  ";
  line += t.nullable ? "nullable  " : "not_null  ";
  line += t.terminal ? "terminal  " : "product   ";
  if (!t.active) {
    line += "eliminated  ";
  } else {
    switch (t.kind) {
      case 0:
      case 1: line += (t.real && t.terminal) ? "input       " : "-           "; break;
      case 2: line += "product     "; break;
      case 3: line += "prime       "; break;
      case 4: line += "composite   "; break;
      case 5: line += "pure        "; break;
      default: line += "unknown     "; break;
    }
  }
  // A name that holds a NUL byte is shown in its printable form, as production texts show it.
  const bool has_nul = t.name.find('\0') != std::string::npos;
  if (t.regex) {
    line += "regex  ";
    if (t.friendly_name != t.name) line += "  " + (has_nul ? t.printable_friendly_name : t.friendly_name);
  } else {
    line += "plain  ";
  }
  line += "  " + (has_nul ? t.printable_name : t.name);
  return line;
}

void print_token_listing(const token_table& tokens) {
  print("Tokens\n\n");
  for (const token* t : tokens.tokens) print_text(token_listing_line(*t) + "\n");
  print("\n");
}
