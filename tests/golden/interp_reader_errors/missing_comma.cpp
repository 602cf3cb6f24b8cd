// Table input whose two integers stand without a comma between.
int max_transition_tokens = 2;
int transition_tokens[] = { 0 1 };
