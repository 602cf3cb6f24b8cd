// Announces three reductions and then gives numbers for two triples.
int max_reductions = 3;
reduction reductions[] = { 0, 0, 0, -4, 1, 1 };
