// Token table that uses TOK_a with no define before it.
int max_input_tokens = 2;
token_text input_tokens[] = { "a", TOK_a, NULL, 0, };
