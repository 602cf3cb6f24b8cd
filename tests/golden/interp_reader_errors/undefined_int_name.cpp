// Defines TOK_a alone, while the array also names TOK_x.
#define TOK_a 8
int max_transition_tokens = 2;
int transition_tokens[] = { TOK_a, TOK_x, };
