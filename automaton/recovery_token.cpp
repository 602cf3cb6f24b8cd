// The kelp_error block: the one word in it names the terminal that the generated parsers shift
// to recover from a syntax error. The token is used in productions like any terminal (stmt ::=
// error ;), is never scanned from input, and goes into the tables as STANDARD_TOKEN_RECOVER.
#include <string>
#include <vector>

#include "automaton/automaton.h"
#include "automaton/precedence.h"
#include "support/app.h"
#include "support/text.h"

namespace {
constexpr const char* recovery_block_tag = "kelp_error";

int recovery_fault(const std::string& text) {
  print("%s: %s: Error: %s\n", app.name, recovery_block_tag, text.c_str());
  return 1;
}
}  // namespace

int read_recovery_token(analysed_grammar& g) {
  g.tokens->recover = nullptr;
  if (!g.code_blocks) return 0;
  const code_block* block = nullptr;
  for (const code_block* b : *g.code_blocks) {
    if (b->tag != recovery_block_tag) continue;
    if (block) return recovery_fault("the grammar has a second kelp_error block");
    block = b;
  }
  if (!block) return 0;
  std::vector<std::string> words, line_words;
  std::string why;
  std::size_t from = 0;
  const std::string& text = block->code;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    if (!declaration_words(text.substr(from, end - from), line_words, why)) return recovery_fault(why);
    words.insert(words.end(), line_words.begin(), line_words.end());
    from = end + 1;
  }
  if (words.size() != 1) return recovery_fault("the block names one terminal, the error token");
  token* t = g.tokens->find(words[0]);
  if (!t) return recovery_fault("\"" + words[0] + "\" is not a token of the grammar's productions");
  if (!t->terminal) return recovery_fault("\"" + words[0] + "\" is not a terminal");
  if (t->regex) return recovery_fault("\"" + words[0] + "\" is a regular expression");
  g.tokens->recover = t;
  return 0;
}
