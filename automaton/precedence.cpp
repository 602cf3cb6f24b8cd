/*
 * Turns the grammar's precedence declarations into ranked levels and uses them to settle
 * shift-reduce conflicts. Reading splits the block into lines and words, gives each accepted level
 * line the next rank, and ties single productions to a named level. The conflict step then asks
 * for the outcome between a token and a production, and takes the losing items out of the state
 * and out of the member lists it shares with the ordinary conflict handling. The settled pairs are
 * collected on the way and turned into report text afterwards. The rules must be read in full
 * before the first question, because a production's derived level is remembered.
 */
#include "automaton/precedence.h"

#include <algorithm>
#include <sstream>

#include "automaton/interning.h"
#include "support/app.h"
#include "support/text.h"

// Splits a line into words at blanks, tabs and carriage returns. On false, words holds only what
// came before the open quote and must not be used.
bool declaration_words(const std::string& line, std::vector<std::string>& words, std::string& fault) {
  words.clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Tested only where a word starts: "a //b" gives the word a, while "a//b" stays one word.
    if (c == '/' && i + 1 < n && line[i + 1] == '/') break;  // a comment to the line's end
    std::string word;
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      for (; j < n && line[j] != c; ++j) {
        // A backslash in quotes takes the next character as it is, so a quote of the same kind can
        // be part of the word.
        if (line[j] == '\\' && j + 1 < n) ++j;
        word += line[j];
      }
      if (j >= n) {
        fault = "quoted text does not end: " + line.substr(i);
        return false;
      }
      i = j + 1;
    } else {
      std::size_t j = i;
      while (j < n && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      word = line.substr(i, j - i);
      // One leading backslash is dropped from a bare word, so \"x is read as "x without opening a
      // quote. A lone backslash stays.
      if (word.size() > 1 && word[0] == '\\') word.erase(0, 1);
      i = j;
    }
    words.push_back(word);
  }
  return true;
}

namespace {

void fault(int& faults, const std::string& text) {
  print("%s: %s: Error: %s\n", app.name, precedence_block_tag, text.c_str());
  ++faults;
}

}  // namespace

// A faulty line is reported and counted, and reading goes on, so one run shows the faults of all
// lines.
int precedence_rules::read(const std::string& text, const token_table& tokens, const production_table& productions) {
  int faults = 0;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> words;
  std::int32_t rank = 0;
  while (std::getline(in, line)) {
    std::string why;
    if (!declaration_words(line, words, why)) {
      fault(faults, why);
      continue;
    }
    if (words.empty()) continue;
    const std::string& kind = words[0];
    if (kind == "left" || kind == "right" || kind == "nonassoc") {
      if (words.size() < 2) {
        fault(faults, "a level without names: " + line);
        continue;
      }
      // The rank grows by one per level line, so later lines bind tighter, and 0 is left to mean
      // no level. A line without names is turned away before this and uses up no rank.
      const level at{++rank, kind == "left" ? left : kind == "right" ? right : nonassoc};
      for (std::size_t w = 1; w < words.size(); ++w) {
        const token* t = tokens.find(words[w]);
        // A name that is no token is accepted: it can serve as a level that prec lines refer to.
        // Only a known nonterminal is refused.
        if (t && !t->terminal) {
          fault(faults, "\"" + words[w] + "\" is not a terminal");
          continue;
        }
        // The first level of a name stands; a repeated name is a fault and changes nothing.
        if (!by_name_.emplace(words[w], at).second) fault(faults, "\"" + words[w] + "\" has a level already");
      }
    } else if (kind == "prec") {
      if (words.size() < 4 || words[3] != "::=") {
        fault(faults, "prec takes a level name and a production: prec NAME lhs ::= rhs ...: " + line);
        continue;
      }
      auto named = by_name_.find(words[1]);
      if (named == by_name_.end()) {
        fault(faults, "\"" + words[1] + "\" has no level (declare it on a line before)");
        continue;
      }
      // the production of these token names; NULL stands for the empty symbol as in the grammar
      std::vector<std::string> wanted{words[2]};
      // Words 0, 1 and 3 are the keyword, the level name and "::=", so "prec LOW e ::= MINUS e"
      // looks for the names e, MINUS, e, left side first.
      for (std::size_t w = 4; w < words.size(); ++w) wanted.push_back(words[w]);
      const production* found = nullptr;
      for (const production* p : productions.productions) {
        std::vector<std::string> names;
        for (const token* t : p->tokens) names.push_back(t->name);
        if (names == wanted) {
          found = p;
          break;
        }
      }
      if (!found) {
        std::string wanted_text = words[2] + " ::=";
        for (std::size_t w = 4; w < words.size(); ++w) wanted_text += " " + words[w];
        fault(faults, "no production of the grammar reads " + wanted_text);
        continue;
      }
      if (!named_.emplace(found, named->second).second) fault(faults, "a second prec for " + production_text(*found));
    } else {
      fault(faults, "a line starts with left, right, nonassoc or prec: " + line);
    }
  }
  return faults;
}

precedence_rules::level precedence_rules::of_token(const token* t) const {
  if (!t || !t->real || !t->terminal) return {};
  auto at = by_name_.find(t->name);
  return at == by_name_.end() ? level{} : at->second;
}

// A level given by prec comes first; otherwise the production takes that of the last real terminal
// on its right side. With PLUS on a level, e ::= e PLUS e gets the level of PLUS.
precedence_rules::level precedence_rules::of_production(const production* p) const {
  auto named = named_.find(p);
  if (named != named_.end()) return named->second;
  auto own = own_.find(p);
  if (own != own_.end()) return own->second;
  level found;
  for (std::uint32_t i = p->rhs_count(); i-- > 0;) {
    const token* t = p->rhs(i);
    if (t->terminal && t->real) {
      found = of_token(t);
      // The search ends at this terminal even if it has no level; one further left is not tried.
      break;
    }
  }
  // The result is kept even when it is no level, so the right side is scanned once per production.
  own_.emplace(p, found);
  return found;
}

precedence_rules::outcome precedence_rules::settle(const token* t, const production* p) const {
  const level on = of_token(t);
  if (!on.rank) return unsettled;
  const level by = of_production(p);
  if (!by.rank) return unsettled;
  if (by.rank > on.rank) return reduce;
  if (by.rank < on.rank) return shift;
  // Equal ranks come from the same declaration line, so the token's associativity is the
  // production's too.
  switch (on.assoc) {
    case left: return reduce;
    case right: return shift;
    case nonassoc: return error;
    default: return unsettled;
  }
}

// --- the analysis's and the conflict step's sides ---

int read_precedence(analysed_grammar& g) {
  // Rules from an earlier call are dropped first, so a grammar without a block, or with two, ends
  // up with none.
  g.precedence.reset();
  if (!g.code_blocks) return 0;
  const code_block* block = nullptr;
  for (const code_block* b : *g.code_blocks) {
    if (b->tag != precedence_block_tag) continue;
    if (block) {
      print("%s: %s: Error: the grammar has a second %s block\n", app.name, precedence_block_tag, precedence_block_tag);
      return 1;
    }
    block = b;
  }
  if (!block) return 0;
  auto rules = std::make_unique<precedence_rules>();
  const int faults = rules->read(block->code, *g.tokens, *g.productions);
  // The rules are stored even when faults were counted; the caller learns of them from the result.
  g.precedence = std::move(rules);
  return faults;
}

// A group is the items of one state on one token, in list order (members from g0 on). Bison's
// rule: each reduction in turn meets the shift while the shift is still there; the higher level
// wins, on equal levels left reduces, right shifts and nonassoc makes the token an error (every
// action on it goes). A reduction or shift without a level is left to the ordinary step, and so
// are the reductions once the shift is gone (a reduce-reduce conflict among them).
void automaton::settle_by_precedence(state* s, std::size_t g0, std::uint32_t token_index,
                                     std::vector<std::array<std::uint32_t, 3>>& settled) {
  std::vector<std::uint32_t>& members = conflict_scratch_.members;
  std::vector<std::uint32_t>& before = conflict_scratch_.reductions_before;
  const std::vector<char>& completed = conflict_scratch_.completed;
  const token* on = token_of_index(token_index);
  if (!precedence_->of_token(on).rank) return;
  const std::size_t k = members.size() - g0;
  std::uint32_t shift_at = ~0u;  // the group's first shift, the one that stays live
  for (std::size_t j = g0; j < members.size(); ++j)
    if (!completed[members[j]]) {
      shift_at = members[j];
      break;
    }
  // Without a shift there is nothing to settle here, and the group is left untouched.
  if (shift_at == ~0u) return;
  std::vector<char> lost(k, 0);
  bool shift_there = true, error = false;
  auto lose_shifts = [&]() {
    for (std::size_t j = 0; j < k; ++j)
      if (!completed[members[g0 + j]]) lost[j] = 1;
  };
  for (std::size_t j = 0; j < k && shift_there; ++j) {
    const std::uint32_t at = members[g0 + j];
    if (!completed[at]) continue;
    const precedence_rules::outcome how = precedence_->settle(on, item_production(s->items[at]));
    if (how == precedence_rules::unsettled) continue;
    // The pair is stored with the lower item position first, whichever of the two is the shift.
    settled.push_back({std::min(shift_at, at), std::max(shift_at, at), static_cast<std::uint32_t>(how)});
    // as in a conflict that is not settled, every shift of the token takes part
    for (std::size_t i = 0; i < k; ++i)
      if (!completed[members[g0 + i]]) ++s->counts_at(members[g0 + i]).conflict_count;
    ++s->counts_at(at).conflict_count;
    // For a shift followed by a lower and then a higher reduction, the first round drops the lower
    // one and the second drops the shift. The higher reduction alone is kept.
    if (how == precedence_rules::shift) {
      lost[j] = 1;
    } else {
      lose_shifts();
      shift_there = false;
      error = how == precedence_rules::error;
    }
  }
  // After an error the whole group goes, including reductions the loop had not reached.
  if (error) std::fill(lost.begin(), lost.end(), 1);
  std::size_t kept = g0;
  std::uint32_t reductions = 0;
  // Survivors move down in place, in their old order, and the count of reductions before each is
  // made anew without the lost ones. Members below g0 belong to other groups and stay as they are.
  for (std::size_t j = 0; j < k; ++j) {
    const std::uint32_t at = members[g0 + j];
    if (lost[j]) {
      s->items[at].set_flag(item::active_bit, false);
      ++s->counts_at(at).lost_count;
      continue;
    }
    members[kept] = at;
    before[kept++] = reductions;
    if (completed[at]) ++reductions;
  }
  members.resize(kept);
  before.resize(kept);
}

// Has to run after the settling, since the counts shown are read from the state now and are the
// items' totals, not those of one pair. Each pair also adds one to the number in the summary.
std::string automaton::precedence_reports(const state& s, const std::vector<std::array<std::uint32_t, 3>>& settled) {
  std::string text;
  for (const auto& pair : settled) {
    const char* how = pair[2] == precedence_rules::shift ? "shift" : pair[2] == precedence_rules::reduce ? "reduce" : "error";
    text.append(app.name).append(": shift-reduce conflict in state ").append(std::to_string(s.number));
    text.append(" settled by precedence: ").append(how).append("\n    ");
    item_counts a{s.conflict_count(pair[0]), s.lost_count(pair[0])};
    item_counts b{s.conflict_count(pair[1]), s.lost_count(pair[1])};
    text.append(conflict_line(s, pair[0], a)).append("\n    ");
    text.append(conflict_line(s, pair[1], b)).append("\n");
    ++precedence_settled;
  }
  return text;
}
