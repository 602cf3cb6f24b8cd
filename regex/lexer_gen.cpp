#include "regex/lexer_gen.h"

#include <algorithm>

#include "support/diagnostics.h"
#include "support/text.h"

namespace {

// The compile-error report: the token's grammar line with a marker under the token when its
// origin is known, else the token's name as written, then the expression parser's message.
void report_compile_error(const token& t, const std::string& parser_message) {
  std::string text = "ERROR: regular expression compile error\n\n";
  if (t.origin) {
    text += t.origin->line() + "\n" + t.origin->mark();
  } else {
    text += t.name;
  }
  text += "\n\n" + parser_message;
  print("%s\n", text.c_str());
}

}  // namespace

int build_regex_lexer(const token_refs& tokens, regex& lexer, int error_token, int& warnings,
                      int context_state, bool quiet) {
  for (const token* t : tokens) {
    if (!lexer.add_regex(token_expression(*t), static_cast<int>(t->id))) {
      report_compile_error(*t, lexer.error_text());
      return 1;
    }
  }
  const int debug = lexer.options().debug_level;
  if (debug >= 1) {
    print("\n");
    lexer.print_nfa();  // "NDFA:" and the dump
  }
  lexer.nfa_to_dfa();
  // The match lists are taken in the walk that compression starts with, before duplicates are
  // merged: merging keeps every state's winner but drops the lists of the states it removes,
  // which are the ones that show where an eliminated token loses.
  std::vector<dfa_match_record> records;
  for (const dfa_state* state : lexer.reachable_states())
    records.push_back({state->match, state->matches});
  lexer.dfa_compress();
  if (debug >= 1) lexer.print_dfa();
  lexer.dfa_stream_format(error_token);
  eliminate_unmatched_tokens(tokens, records, context_state, quiet, warnings);
  return 0;
}

lexer_block_view lexer_view(const lexer_table_block& block) {
  return {block.regex_lex_max_states, block.regex_lex_state_action.data(),
          block.regex_lex_state_match.data()};
}

lexer_block_view lexer_view(const regex& lexer) { return lexer_view(lexer.tables()); }

void lexer_registry::clear() {
  by_key_.clear();
  lexers_.clear();
  owned_.clear();
}

int lexer_registry::add(const std::string& key, regex* lexer) {
  const int index = size();
  by_key_[key] = index;
  lexers_.push_back(lexer);
  return index;
}

int lexer_registry::add(const std::string& key, std::unique_ptr<regex> lexer) {
  owned_.push_back(std::move(lexer));
  return add(key, owned_.back().get());
}

int lexer_registry::index_of(const std::string& key) const {
  const auto found = by_key_.find(key);
  return found == by_key_.end() ? -1 : found->second;
}

std::vector<lexer_block_view> lexer_registry::views() const {
  std::vector<lexer_block_view> out;
  out.reserve(lexers_.size());
  for (const regex* lexer : lexers_) out.push_back(lexer_view(*lexer));
  return out;
}

int build_ordinary_lexer(const token_refs& input_tokens, regex& lexer, lexer_registry& registry,
                         const regex_options& options, int error_token, int& warnings, bool quiet) {
  lexer.set_options(options);
  const int built = build_regex_lexer(input_tokens, lexer, error_token, warnings, 0, quiet);
  if (built != 0) return built;
  if (registry.size() != 0)
    throw_exception("internal error: the ordinary lexer must be registered first, found %d lexers",
                    registry.size());
  registry.add(lexer_registry::ordinary_key, &lexer);
  return 0;
}

int build_context_lexers(const std::vector<lexer_context>& states, lexer_registry& registry,
                         const regex_options& options, int error_token, int& warnings, std::vector<int>& state_lexer) {
  int highest = 0;
  for (const lexer_context& s : states) highest = std::max(highest, s.state_number);
  state_lexer.assign(static_cast<std::size_t>(highest) + 1, -1);
  state_lexer[0] = 0;
  for (const lexer_context& s : states) {
    if (s.state_number <= 0 || !s.input_tokens || s.input_tokens->empty()) continue;
    std::string key;
    if (s.input_signature) {
      key = *s.input_signature;
    } else {
      for (const token* t : *s.input_tokens) key += (key.empty() ? "" : ".") + std::to_string(t->id);
    }
    int index = registry.index_of(key);
    if (index < 0) {
      auto lexer = std::make_unique<regex>(options);
      const int built = build_regex_lexer(*s.input_tokens, *lexer, error_token, warnings, s.state_number);
      if (built != 0) return built;
      index = registry.add(key, std::move(lexer));
    }
    state_lexer[static_cast<std::size_t>(s.state_number)] = index;
  }
  return 0;
}

int build_context_aware_lexer(const std::vector<lexer_context>& states, lexer_registry& registry,
                              const regex_options& options, int error_token, int& warnings,
                              std::vector<int>& state_lexer, context_lexer_tables& tables) {
  const int built = build_context_lexers(states, registry, options, error_token, warnings, state_lexer);
  if (built != 0) return built;
  merge_context_lexers(registry.views(), state_lexer, error_token, tables);
  return 0;
}
