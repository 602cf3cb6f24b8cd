/*
 * Runs lexer generation for an automaton and selects the tables that go to the output. The
 * ordinary lexer is built first; the context step then works with the same registry and fills the
 * combined tables. A flag set after a successful context build decides whether the summary counts
 * the combined rows and whether the output view shows those tables in place of the ordinary ones.
 */
#include "regex/automaton_lexer.h"

#include "support/app.h"
#include "support/text.h"

namespace {
const int no_context_state[1] = {0};

// The grammar must already have a token table with an error token; neither pointer is tested here.
int error_token_of(const automaton& a) { return static_cast<int>(a.grammar().tokens->error->id); }

regex_options regex_options_of(const lexer_options& options) {
  regex_options r;
  r.debug_level = options.debug;
  return r;
}
}  // namespace

lexer_summary automaton_lexers::summary() const {
  lexer_summary s;
  s.contexts = registry.size();
  s.ordinary_rows = ordinary.tables().regex_lex_max_states;
  s.combined_rows = context_aware ? combined.regex_lex_max_states() : 0;
  return s;
}

int build_lexers(automaton& a, const lexer_options& options, automaton_lexers& lexers) {
  print("%s: building lexer\n", app.name);
  const int ordinary = build_automaton_ordinary_lexer(a, options, lexers);
  if (ordinary != 0 || !options.context_aware) return ordinary;
  print("%s: building context aware lexer\n", app.name);
  return build_automaton_context_lexers(a, options, lexers);
}

int build_automaton_ordinary_lexer(automaton& a, const lexer_options& options, automaton_lexers& lexers) {
  return build_ordinary_lexer(a.grammar().input_token_list, lexers.ordinary, lexers.registry, regex_options_of(options),
                              error_token_of(a), a.warnings);
}

int build_automaton_context_lexers(automaton& a, const lexer_options& options, automaton_lexers& lexers) {
  std::vector<lexer_context> contexts;
  contexts.reserve(a.states.count());
  // Each context points into its state, so the token lists and signatures must stay in place until
  // the build returns.
  for (state* s : a.states) contexts.push_back({s->number, &s->input_tokens(), &s->input_signature()});
  const int built = build_context_aware_lexer(contexts, lexers.registry, regex_options_of(options),
                                              error_token_of(a), a.warnings, lexers.state_lexer, lexers.combined);
  if (built != 0) return built;
  lexers.context_aware = true;
  return 0;
}

output_lexer_tables output_lexer_tables_of(const automaton_lexers& lexers) {
  output_lexer_tables out;
  if (lexers.context_aware) {
    const context_lexer_tables& c = lexers.combined;
    out.block = lexer_view(c);
    out.context_lex_contexts = c.context_lex_contexts;
    out.context_lex_max_states = c.context_lex_max_states;
    // Points into the combined tables, so lexers must outlive the result and this vector must not
    // be resized meanwhile.
    out.context_lex_state = c.context_lex_state.data();
  } else {
    out.block = lexer_view(lexers.ordinary);
    // The static array gives readers a valid entry 0 while both context counts keep their default
    // of 0.
    out.context_lex_state = no_context_state;
  }
  return out;
}
