// Announces one reduction and then gives numbers for two triples.
int max_reductions = 1;
reduction reductions[] = { 0, 0, 0, -4, 1, 1, };
