// Defines TOK_UNKNOWN alone, while the second reduction also names TOK_list.
#define TOK_UNKNOWN 0
int max_reductions = 2;
reduction reductions[] = {
    TOK_UNKNOWN, 0, 0,
   -TOK_list, 1, 0,
};
