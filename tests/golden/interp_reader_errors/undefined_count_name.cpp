// Defines TOK_a, while the count is given as TOK_b instead.
#define TOK_a 5
int max_tokens = TOK_b;
