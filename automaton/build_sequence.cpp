// The stages after the LR(1) states exist, in their fixed order: the optional LALR merge with
// its pre-merge listings, the item sort and the input tokens; after the lexers (which the
// compile driver builds between them) the listings, the summary and the LR verdict.
#include "automaton/automaton.h"
#include "support/app.h"
#include "support/text.h"

void automaton::merge_states(const merge_options& options) {
  if (!options.level) return;
  trace_ = options.trace;
  if (options.listings) {
    for (state* s : states) sort_state_items(s);
    if (options.input_tokens) compute_input_tokens();
    print("\n");
    if (options.transitions) print_transitions();
    if (options.states)
      print_states(options.input_tokens, options.trace.debug != 0);
    else if (options.input_tokens)
      print_input_tokens();
  }
  print("%s: LALR merging states\n", app.name);
  lalr_merge(options.level == 2);
}

void automaton::settle_actions(bool input_tokens) {
  for (state* s : states) sort_state_items(s);
  // A merged state is read through its items from here on, with their flags.
  for (state* s : states)
    if (s->pinned && !(s->resident && s->flags_ready)) expand(s);
  if (input_tokens) compute_input_tokens();
}

void automaton::report(const listing_options& options, const lexer_summary& lexers) {
  print("\n");
  if (options.goal) print_goal();
  if (options.tokens) print_token_listing(*tokens);
  if (options.productions) print_productions();
  if (options.transitions) print_transitions();
  if (options.states)
    print_states(options.input_tokens, options.signatures);
  else if (options.input_tokens)
    print_input_tokens();
  print_summary(options.merged, options.context_lexer, lexers);
  compute_lr_rank();
  print_lr_verdict();
}
