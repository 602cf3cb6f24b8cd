#include "regex/lexer_gen.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "regex/dfa_shared.h"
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
    text += t.name.find('\0') == std::string::npos ? t.name : t.printable_name;  // whole, never cut at a NUL
  }
  text += "\n\n" + parser_message;
  print_text(text + "\n");
}

// Whether every token is the winning match of some record.
bool all_win(const token_refs& tokens, const std::vector<dfa_match_record>& records) {
  std::unordered_set<int> winners;
  for (const dfa_match_record& r : records) winners.insert(r.match);
  return std::all_of(tokens.begin(), tokens.end(),
                     [&](const token* t) { return winners.count(static_cast<int>(t->id)) != 0; });
}

// The steps after the subset construction: the match lists for the eliminated-token check,
// compression, the DFA dump at trace level 1, the table block (by runs into packed when
// given, else the lexer's tables) and the check.
void finish_regex_lexer(const token_refs& tokens, regex& lexer, int error_token, int& warnings,
                        int context_state, bool quiet, packed_lexer_block* packed = nullptr) {
  // The match lists are taken in the walk that compression starts with, before duplicates are
  // merged: merging keeps every state's winner but drops the lists of the states it removes,
  // which are the ones that show where an eliminated token loses.
  // The lists only show where a token loses: while every token wins somewhere, the winners
  // alone give the same check.
  std::vector<dfa_state*> states = lexer.reachable_states();
  std::vector<dfa_match_record> records;
  records.reserve(states.size());
  for (const dfa_state* state : states) records.push_back({state->match, {}});
  if (!all_win(tokens, records))
    for (std::size_t i = 0; i < states.size(); ++i) records[i].matches = states[i]->matches;
  lexer.dfa_compress(std::move(states));
  if (lexer.options().debug_level >= 1) lexer.print_dfa();
  if (packed) {
    lexer.dfa_stream_packed(error_token, *packed);
  } else {
    lexer.dfa_stream_format(error_token);
  }
  eliminate_unmatched_tokens(tokens, records, context_state, quiet, warnings);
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
  if (lexer.options().debug_level >= 1) {
    print("\n");
    lexer.print_nfa();  // "NDFA:" and the dump
  }
  lexer.nfa_to_dfa();
  finish_regex_lexer(tokens, lexer, error_token, warnings, context_state, quiet);
  return 0;
}

lexer_block_view lexer_view(const lexer_table_block& block) {
  return {block.regex_lex_max_states, block.regex_lex_state_action.data(),
          block.regex_lex_state_match.data()};
}

lexer_block_view lexer_view(const regex& lexer) { return lexer_view(lexer.tables()); }

lexer_block_view lexer_view(const context_lexer_tables& tables) {
  return {tables.regex_lex_max_states(), tables.regex_lex_state_action().data(),
          tables.regex_lex_state_match().data()};
}

void lexer_registry::clear() {
  by_key_.clear();
  blocks_.clear();
  ordinary_ = nullptr;
}

int lexer_registry::add(const std::string& key, const regex* lexer) {
  if (!ordinary_) ordinary_ = lexer;
  return add(key, packed_lexer_block::of(lexer_view(*lexer)));
}

int lexer_registry::add(const std::string& key, packed_lexer_block block) {
  const int index = size();
  by_key_[key] = index;
  blocks_.push_back(std::move(block));
  return index;
}

int lexer_registry::index_of(const std::string& key) const {
  const auto found = by_key_.find(key);
  return found == by_key_.end() ? -1 : found->second;
}

std::vector<packed_lexer_block> lexer_registry::take_rows() {
  std::vector<packed_lexer_block> out(blocks_.size());
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    out[i] = std::move(blocks_[i]);
    blocks_[i] = packed_lexer_block();
    blocks_[i].max_states = out[i].max_states;
  }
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

namespace {

// Whether a context's lexer can be built over source's expressions: no traces (they name the
// NFA nodes of a set of its own), the same construction options, and each token's expression
// in source under its number.
// known caches the answer per token.
bool can_build_over(const regex* source, const regex_options& options, const token_refs& tokens,
                    std::vector<int>& matches, std::unordered_map<const token*, bool>& known) {
  if (!source || options.debug_level != 0 || source->options().debug_level != 0 ||
      options.max_states != source->options().max_states ||
      options.sol_prefix_mode != source->options().sol_prefix_mode)
    return false;
  matches.clear();
  const std::map<int, std::string>& expressions = source->expressions();
  for (const token* t : tokens) {
    const int id = static_cast<int>(t->id);
    auto cached = known.find(t);
    if (cached == known.end()) {
      const auto found = expressions.find(id);
      cached = known.emplace(t, found != expressions.end() && found->second == token_expression(*t)).first;
    }
    if (!cached->second) return false;
    matches.push_back(id);
  }
  return true;
}

}  // namespace

int build_context_lexers(const std::vector<lexer_context>& states, lexer_registry& registry,
                         const regex_options& options, int error_token, int& warnings, std::vector<int>& state_lexer) {
  int highest = 0;
  for (const lexer_context& s : states) highest = std::max(highest, s.state_number);
  state_lexer.assign(static_cast<std::size_t>(highest) + 1, -1);
  state_lexer[0] = 0;
  // The lexers over the ordinary lexer's expressions: all from one shared construction, or,
  // where that does not serve (SOL anchors, a DFA too large), each DFA in turn in work.
  std::unique_ptr<shared_dfa_builder> shared;
  regex work(options);
  std::vector<dfa_match_record> records;
  std::vector<int> matches;
  std::unordered_map<const token*, bool> known;
  // States that accept one set of input tokens mostly share its signature text: the index
  // found for a text is kept by its address.
  std::unordered_map<const std::string*, int> by_signature;
  for (const lexer_context& s : states) {
    if (s.state_number <= 0 || !s.input_tokens || s.input_tokens->empty()) continue;
    if (s.input_signature) {
      const auto seen = by_signature.find(s.input_signature);
      if (seen != by_signature.end()) {
        state_lexer[static_cast<std::size_t>(s.state_number)] = seen->second;
        continue;
      }
    }
    std::string key;
    if (s.input_signature) {
      key = *s.input_signature;
    } else {
      for (const token* t : *s.input_tokens) key += (key.empty() ? "" : ".") + std::to_string(t->id);
    }
    int index = registry.index_of(key);
    if (index < 0) {
      const bool over = can_build_over(registry.ordinary(), options, *s.input_tokens, matches, known);
      if (over && !shared) shared = std::make_unique<shared_dfa_builder>(*registry.ordinary());
      packed_lexer_block block;
      if (over && shared->usable() && shared->build(matches, error_token, block)) {
        if (!shared->every_match_wins(matches)) {
          shared->records(records);
          eliminate_unmatched_tokens(*s.input_tokens, records, s.state_number, false, warnings);
        }
        index = registry.add(key, std::move(block));
      } else if (over && work.nfa_to_dfa_over(*registry.ordinary(), matches)) {
        finish_regex_lexer(*s.input_tokens, work, error_token, warnings, s.state_number, false, &block);
        index = registry.add(key, std::move(block));
      } else {
        regex lexer(options);
        const int built = build_regex_lexer(*s.input_tokens, lexer, error_token, warnings, s.state_number);
        if (built != 0) return built;
        index = registry.add(key, packed_lexer_block::of(lexer_view(lexer)));
      }
    }
    state_lexer[static_cast<std::size_t>(s.state_number)] = index;
    if (s.input_signature) by_signature.emplace(s.input_signature, index);
  }
  return 0;
}

int build_context_aware_lexer(const std::vector<lexer_context>& states, lexer_registry& registry,
                              const regex_options& options, int error_token, int& warnings,
                              std::vector<int>& state_lexer, context_lexer_tables& tables) {
  const int built = build_context_lexers(states, registry, options, error_token, warnings, state_lexer);
  if (built != 0) return built;
  merge_owned_context_lexers(registry.take_rows(), state_lexer, error_token, tables);
  return 0;
}
