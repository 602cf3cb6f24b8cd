// automaton::complete: the steps after the LR(1) states exist, in their fixed order: the
// optional LALR merge with its pre-merge listings, the item sort, the input tokens, the lexers
// (through the lexer hooks), the listings, the summary and the LR verdict.
#include "automaton/automaton.h"
#include "support/app.h"
#include "support/options.h"
#include "support/text.h"

lexer_hooks& automaton_lexer_hooks() {
  static lexer_hooks hooks;
  return hooks;
}

int automaton::complete() {
  if (opt['l']) {
    if (opt['U'] || opt.Ux || opt.Us || opt.Ui) {
      for (state* s : states) sort_state_items(s);
      if (opt.Ui) compute_input_tokens();
      print("\n");
      if (opt.Ux) print_transitions();
      if (opt.Us)
        print_states(opt.Ui != 0);
      else if (opt.Ui)
        print_input_tokens();
    }
    print("%s: LALR merging states\n", app.name);
    lalr_merge();
  }
  for (state* s : states) sort_state_items(s);
  if (opt['i'] || opt['k']) compute_input_tokens();

  // Lexer generation (regex/) builds the ordinary lexer here and sets ordinary_lexer_rows.
  print("%s: building lexer\n", app.name);
  if (auto build = automaton_lexer_hooks().build_ordinary) {
    const int result = build(*this);
    if (result) return result;
  }
  if (opt['k']) {
    // ... and with -k the context lexers and the combined tables (lexical_contexts,
    // combined_lexer_rows, each state's lexical_context).
    print("%s: building context aware lexer\n", app.name);
    if (auto build = automaton_lexer_hooks().build_context) {
      const int result = build(*this);
      if (result) return result;
    }
  }

  print("\n");
  if (opt['g']) print_goal();
  if (opt['t']) print_tokens();
  if (opt['p']) print_productions();
  if (opt['x']) print_transitions();
  if (opt['s'])
    print_states(opt['i'] != 0);
  else if (opt['i'])
    print_input_tokens();
  print_summary();
  compute_lr_rank();
  print_lr_verdict();
  return 0;
}
