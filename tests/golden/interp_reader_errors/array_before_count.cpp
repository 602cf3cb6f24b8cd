// Table input that places the array ahead of its count.
int transition_tokens[] = { 0, };
int max_transition_tokens = 1;
