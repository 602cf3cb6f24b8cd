#include "regex/automaton_lexer.h"

#include <memory>

#include "support/diagnostics.h"

namespace {
const int no_context_state[1] = {0};

automaton_lexers& lexers_for(automaton& a) {
  if (!a.lexer_storage) a.lexer_storage = std::make_shared<automaton_lexers>();
  return *static_cast<automaton_lexers*>(a.lexer_storage.get());
}

int error_token_of(const automaton& a) { return static_cast<int>(a.tokens->error->id); }

regex_options lexer_options() {
  regex_options options;
  options.debug_level = debug_level;
  return options;
}
}  // namespace

int build_automaton_ordinary_lexer(automaton& a) {
  // A fresh set each time, so that a second complete() does not stack lexers.
  a.lexer_storage = std::make_shared<automaton_lexers>();
  automaton_lexers& lexers = lexers_for(a);
  const int built = build_ordinary_lexer(a.input_token_list, lexers.ordinary, lexers.registry,
                                         lexer_options(), error_token_of(a), a.warnings);
  if (built != 0) return built;
  a.ordinary_lexer_rows = lexers.ordinary.tables().regex_lex_max_states;
  a.lexical_contexts = lexers.registry.size();
  return 0;
}

int build_automaton_context_lexers(automaton& a) {
  automaton_lexers& lexers = lexers_for(a);
  if (lexers.registry.size() == 0) {
    const int built = build_automaton_ordinary_lexer(a);
    if (built != 0) return built;
  }
  std::vector<lexer_context> contexts;
  contexts.reserve(a.states.count());
  for (state* s : a.states) contexts.push_back({s->number, &s->input_tokens, &s->input_signature});
  const int built = build_context_aware_lexer(contexts, lexers.registry, lexer_options(), error_token_of(a),
                                              a.warnings, lexers.state_lexer, lexers.combined);
  if (built != 0) return built;
  for (state* s : a.states) {
    const int index = lexers.state_lexer[static_cast<std::size_t>(s->number)];
    s->lexical_context = index >= 0 ? &lexers.registry.at(index) : nullptr;
  }
  lexers.context_aware = true;
  a.lexical_contexts = lexers.registry.size();
  a.combined_lexer_rows = lexers.combined.regex_lex_max_states;
  return 0;
}

void install_automaton_lexer_hooks() {
  lexer_hooks& hooks = automaton_lexer_hooks();
  hooks.build_ordinary = [](automaton& a) { return build_automaton_ordinary_lexer(a); };
  hooks.build_context = [](automaton& a) { return build_automaton_context_lexers(a); };
}

const automaton_lexers* lexers_of(const automaton& a) {
  return static_cast<const automaton_lexers*>(a.lexer_storage.get());
}

output_lexer_tables output_lexer_tables_of(const automaton& a) {
  output_lexer_tables out;
  const automaton_lexers* lexers = lexers_of(a);
  if (!lexers) return out;
  if (lexers->context_aware) {
    const context_lexer_tables& c = lexers->combined;
    out.block = lexer_view(c);
    out.context_lex_contexts = c.context_lex_contexts;
    out.context_lex_max_states = c.context_lex_max_states;
    out.context_lex_state = c.context_lex_state.data();
  } else {
    out.block = lexer_view(lexers->ordinary);
    out.context_lex_state = no_context_state;
  }
  return out;
}
