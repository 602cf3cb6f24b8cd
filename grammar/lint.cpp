// The checks of --lint on the grammar as the default reader read it: the tokens and productions,
// and the places the reader kept for each alternative. The reachability and completion checks
// follow the analysis of the automaton (goal, scopes, productions that can finish) so that they
// name what the compile will drop; the shared case body follows the case order of the emitted
// semantic function (the kept productions in table order, falling through to the next one of
// the same left-hand side until one has code).
#include "grammar/lint.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "support/text.h"

line_index::line_index(const std::string& text) {
  starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts_.push_back(static_cast<int>(i + 1));
}

int line_index::line(int offset) const {
  return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
}

int line_index::column(int offset) const { return offset - starts_[static_cast<std::size_t>(line(offset) - 1)] + 1; }

int edit_distance(const std::string& a, const std::string& b) {
  const std::size_t n = a.size(), m = b.size();
  // Three rows of the distance table: two back (for a swap), one back, and the current one.
  std::vector<int> before(m + 1), previous(m + 1), current(m + 1);
  for (std::size_t j = 0; j <= m; ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j) {
      const int replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      int best = std::min({previous[j] + 1, current[j - 1] + 1, replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) best = std::min(best, before[j - 2] + 1);
      current[j] = best;
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[m];
}

namespace {

std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool looks_misspelt(const std::string& word, const std::string& name) {
  if (word == name) return false;
  const std::size_t shorter = std::min(word.size(), name.size());
  if (lower(word) == lower(name)) {
    bool capitals_only = true;  // the usual spelling of a keyword or token name, kept on purpose
    for (const char c : word) capitals_only = capitals_only && !std::islower(static_cast<unsigned char>(c));
    return shorter >= 2 && !capitals_only;
  }
  const int d = edit_distance(word, name);
  return (d == 1 && shorter >= 3) || (d == 2 && shorter >= 6);
}

namespace {

// A name as the messages show it: control bytes and bytes above 126 escaped.
std::string shown(const std::string& name) { return escape_whitespace(name); }

// A quoted form of a name for the messages' advice: single quotes unless it holds one.
std::string quoted(const std::string& name) {
  return name.find('\'') == std::string::npos ? "'" + name + "'" : "\"" + name + "\"";
}

// Text that code holds and a grammar word hardly does: a statement end, a call, a value.
bool looks_like_code(const std::string& word) {
  return word.size() >= 2 && word.find_first_of(";($") != std::string::npos;
}

// The rest of an unterminated "/..." word reads like an expression rather than an operator
// such as "/=" or "/*".
bool looks_like_expression(const std::string& rest) {
  for (const char c : rest)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '[' || c == '(' || c == '\\' || c == '.' || c == '^')
      return true;
  return false;
}

// Where the closing slash of a regular expression at the start of word stands; npos if none.
std::size_t closing_slash(const std::string& word) {
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (word[i] == '\\') {
      ++i;
      continue;
    }
    if (word[i] == '/') return i;
  }
  return std::string::npos;
}

class grammar_lint {
 public:
  grammar_lint(const std::string& text, const token_table& tokens, const production_table& productions,
               const reader_places& places)
      : lines_(text), tokens_(tokens), places_(places) {
    for (const reader_places::alternative& a : places.alternatives) place_of_[a.made] = &a;
    for (long long i = 0; i < productions.productions.count(); ++i) {
      const production* p = productions.productions.get(i);
      if (!place_of_.count(p)) continue;  // none such after a read; the checks need the place
      table_.push_back(p);
      if (defined_.insert(p->lhs()).second) nonterminals_.push_back(p->lhs());
      productions_of_[p->lhs()].push_back(p);
    }
  }

  std::vector<lint_warning> run() {
    words();
    analyse();
    unreached_and_unfinished();
    shared_case_bodies();
    return std::move(warnings_);
  }

 private:
  void warn(int offset, const std::string& message) { warnings_.push_back({offset, message}); }

  // Where a production is best pointed at: its left-hand side as written, else its first symbol.
  int offset_of(const production* p) const {
    const reader_places::alternative* a = place_of_.at(p);
    if (a->lhs >= 0) return a->lhs;
    if (!a->rhs.empty() && a->rhs[0].offset >= 0) return a->rhs[0].offset;
    return std::max(a->op, 0);
  }

  // The symbols written as plain words: misspellings, operators, unterminated expressions and
  // code on the production line.
  void words() {
    std::unordered_set<const token*> checked;  // terminals looked at: each is reported once
    const reader_places::alternative* previous = nullptr;
    for (const reader_places::alternative& a : places_.alternatives) {
      const production* p = a.made;
      // The line the alternative follows: its operator's, or the previous alternative's end.
      int before = a.op;
      if (before < 0 && previous && previous->statement == a.statement && !previous->rhs.empty())
        before = previous->rhs.back().offset;
      const bool continued = before >= 0 && !a.rhs.empty() && lines_.line(a.rhs[0].offset) > lines_.line(before);
      previous = &a;
      if (a.characters) continue;
      bool code_reported = false;
      for (std::size_t i = 0; i < a.rhs.size(); ++i) {
        const token* t = p->rhs(static_cast<std::uint32_t>(i));
        const int at = a.rhs[i].offset;
        if (a.rhs[i].form == reader_places::regex) slashes_as_expression(t, at);
        if (a.rhs[i].form != reader_places::word || !t || !t->real) continue;
        const std::string name = shown(t->name);
        if (continued && (name == "::=" || name == "||=" || (name == "=" && i == 1))) {
          warn(at, strf("\"%s\" is read as a terminal of the statement of line %d: that line ends with an "
                        "operator or a \"|\", so this line continues its right-hand side; write NULL for an empty "
                        "alternative, or quote it (%s) if the terminal is meant",
                        name.c_str(), lines_.line(before), quoted(name).c_str()));
        } else if ((name == "::=" || name == "||=") && a.rhs.size() > 1) {
          warn(at, strf("\"%s\" inside an alternative is read as a terminal, not as an operator: a statement "
                        "has one operator; begin the next statement on a line of its own, or quote it (%s) if "
                        "the terminal is meant",
                        name.c_str(), quoted(name).c_str()));
        } else if (name == "|") {
          warn(at, "\"|\" is read as a terminal here: an alternative cannot be empty, so a \"|\" right after "
                   "an operator or another \"|\" is a word; write NULL for an empty alternative, or quote it "
                   "('|') if the terminal is meant");
        }
        if (name.size() >= 2 && name[0] == '/') {
          const std::size_t close = closing_slash(name);
          if (close != std::string::npos)
            warn(at, strf("%s is read as one word, a terminal matched as written, not as the regular expression "
                          "%s: the text after its closing slash joins it; put a blank after the slash",
                          name.c_str(), name.substr(0, close + 1).c_str()));
          else if (looks_like_expression(name.substr(1)))
            warn(at, strf("%s is read as a word, a terminal matched as written, not as a regular expression: "
                          "its closing slash is missing on this line; end it with /, or quote it (%s) if the "
                          "terminal is meant",
                          name.c_str(), quoted(name).c_str()));
        }
        if (!code_reported && name[0] == '{') code_reported = inline_code(a, p, i);
        if (!defined_.count(t) && checked.insert(t).second) {
          if (const token* like = misspelt(t)) {
            warn(at, strf("\"%s\" is a terminal (no production defines it), but looks like the non-terminal "
                          "\"%s\"; write %s if that is meant, or quote it (%s) to keep the terminal",
                          name.c_str(), shown(like->name).c_str(), shown(like->name).c_str(), quoted(name).c_str()));
          }
        }
      }
    }
  }

  // A regular expression that begins or ends with a blank and holds more: most likely two
  // slashes on one line that were meant as terminals (a division, say), read as one expression.
  void slashes_as_expression(const token* t, int at) {
    const std::string name = shown(t->name);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t blanks = 0;
    for (const char c : name) blanks += blank(c) ? 1 : 0;
    if (name.size() < 5 || blanks < 2 || !(blank(name[1]) || blank(name[name.size() - 2]))) return;
    warn(at, strf("%s is read as one regular expression, from a slash to the next one on the line; if the "
                  "slashes are meant as terminals, write each as \\/ or '/'",
                  name.c_str()));
  }

  // A "{" word followed on the alternative by a word ending in "}" with code between them.
  bool inline_code(const reader_places::alternative& a, const production* p, std::size_t from) {
    bool code = false;
    for (std::size_t j = from; j < a.rhs.size(); ++j) {
      if (a.rhs[j].form != reader_places::word) continue;
      const std::string& name = p->rhs(static_cast<std::uint32_t>(j))->name;
      code = code || looks_like_code(name);
      if (code && name.back() == '}') {
        warn(a.rhs[from].offset,
             "code on the production line is read as terminals: a code segment begins on the next line "
             "with \"{\" in column 1 and ends at a line that begins with \"}\"");
        return true;
      }
    }
    return false;
  }

  // The non-terminal a terminal's name most likely misspells (the fewest edits, the first made
  // on a tie); null if none looks like it. Only names within two characters of its length can.
  const token* misspelt(const token* t) const {
    const token* best = nullptr;
    int best_distance = 0;
    for (const token* n : nonterminals_) {
      const std::size_t a = t->name.size(), b = n->name.size();
      if ((a > b ? a - b : b - a) > 2 || !looks_misspelt(t->name, n->name)) continue;
      const int d = edit_distance(t->name, n->name);
      if (!best || d < best_distance) {
        best = n;
        best_distance = d;
      }
    }
    return best;
  }

  // Reachability from the goal (a scoped production with its scope) and completion (a
  // production finishes when every non-terminal on its right does), as the analysis does.
  void analyse() {
    if (table_.empty()) return;
    std::unordered_map<const token*, std::vector<const production*>> scoped_by;  // scope -> productions
    for (const production* p : table_) {
      const std::string& name = p->lhs()->name;
      if (name.size() < 2) continue;
      for (std::size_t i = name.size() - 1; i-- > 0;)
        if (name[i] == ':' && name[i + 1] == ':') {
          if (const token* scope = tokens_.find(name.substr(0, i))) scoped_by[scope].push_back(p);
          break;
        }
    }
    goal_ = table_[0]->lhs();
    std::vector<const token*> work{goal_};
    std::unordered_set<const token*> seen{goal_};
    const auto reach = [&](const production* p) {
      reached_.insert(p);
      for (long long i = 0; i < p->tokens.count(); ++i) {
        const token* t = p->tokens.get(i);
        if (defined_.count(t) && seen.insert(t).second) work.push_back(t);
      }
    };
    for (std::size_t k = 0; k < work.size(); ++k) {
      for (const production* p : productions_of_[work[k]]) reach(p);
      const auto scoped = scoped_by.find(work[k]);
      if (scoped != scoped_by.end())
        for (const production* p : scoped->second) reach(p);
    }

    std::unordered_map<const production*, int> pending;  // non-terminals on the right not done
    std::unordered_map<const token*, std::vector<const production*>> used_by;  // one entry a use
    std::vector<const token*> done;
    for (const production* p : table_) {
      int count = 0;
      for (std::uint32_t i = 0; i < p->rhs_count(); ++i)
        if (defined_.count(p->rhs(i))) {
          ++count;
          used_by[p->rhs(i)].push_back(p);
        }
      pending[p] = count;
      if (count == 0 && finished_.insert(p->lhs()).second) done.push_back(p->lhs());
    }
    for (std::size_t k = 0; k < done.size(); ++k)
      for (const production* p : used_by[done[k]])
        if (--pending[p] == 0 && finished_.insert(p->lhs()).second) done.push_back(p->lhs());
    for (const production* p : table_)
      if (pending[p] == 0) finishing_.insert(p);
  }

  void unreached_and_unfinished() {
    for (const token* n : nonterminals_) {
      const std::vector<const production*>& own = productions_of_[n];
      const std::string name = shown(n->name);
      bool reached = false;
      for (const production* p : own) reached = reached || reached_.count(p);
      if (!reached) {
        warn(offset_of(own[0]), strf("\"%s\" is never reached from the goal \"%s\": nothing the goal derives "
                                     "uses it, so its productions are dropped; use it on a right-hand side, or "
                                     "remove it",
                                     shown(n->name).c_str(), shown(goal_->name).c_str()));
      } else if (!finished_.count(n) && on_cycle(n)) {
        warn(offset_of(own[0]), strf("\"%s\" can never be completed: each of its productions needs %s again "
                                     "(itself or through other non-terminals), so all are dropped and %s is left "
                                     "without productions; add one that ends the recursion, such as %s ::= NULL",
                                     name.c_str(), name.c_str(), name.c_str(), name.c_str()));
      }
    }
  }

  // A non-terminal that never completes waits for the first such non-terminal on the right of
  // its first production; those waits end in cycles, and only the members of a cycle are worth
  // a warning (the others complete once the cycle is broken).
  const token* waits_for(const token* n) {
    for (const production* p : productions_of_[n])
      for (std::uint32_t i = 0; i < p->rhs_count(); ++i)
        if (defined_.count(p->rhs(i)) && !finished_.count(p->rhs(i))) return p->rhs(i);
    return nullptr;
  }

  bool on_cycle(const token* n) {
    const token* t = waits_for(n);
    for (std::size_t steps = 0; t && steps <= nonterminals_.size(); ++steps) {
      if (t == n) return true;
      t = waits_for(t);
    }
    return false;
  }

  void shared_case_bodies() {
    std::vector<const production*> kept;
    for (const production* p : table_)
      if (reached_.count(p) && finishing_.count(p)) kept.push_back(p);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (!kept[i]->code.empty()) continue;
      for (std::size_t j = i + 1; j < kept.size() && kept[j]->lhs() == kept[i]->lhs(); ++j) {
        if (kept[j]->code.empty()) continue;
        if (place_of_.at(kept[j])->statement != place_of_.at(kept[i])->statement)
          warn(offset_of(kept[i]),
               strf("\"%s\" has no code segment, so it runs the code of the next production of %s, \"%s\" "
                    "(line %d); give it code of its own (an empty segment does nothing), or write the two as "
                    "alternatives of one statement",
                    production_text(*kept[i]).c_str(), kept[i]->lhs()->printable_name.c_str(),
                    production_text(*kept[j]).c_str(), lines_.line(offset_of(kept[j]))));
        break;
      }
    }
  }

  line_index lines_;
  const token_table& tokens_;
  const reader_places& places_;
  std::unordered_map<const production*, const reader_places::alternative*> place_of_;
  std::vector<const production*> table_;           // the productions in table order
  std::unordered_set<const token*> defined_;       // left-hand sides
  std::vector<const token*> nonterminals_;         // the left-hand sides in order of first production
  std::unordered_map<const token*, std::vector<const production*>> productions_of_;  // in table order
  std::unordered_set<const token*> finished_;      // non-terminals that derive a string of terminals
  const token* goal_ = nullptr;
  std::unordered_set<const production*> reached_;  // reachable from the goal
  std::unordered_set<const production*> finishing_;  // derive a string of terminals
  std::vector<lint_warning> warnings_;
};

}  // namespace

std::vector<lint_warning> lint_grammar(const std::string& text, const token_table& tokens,
                                       const production_table& productions, const reader_places& places) {
  return grammar_lint(text, tokens, productions, places).run();
}
