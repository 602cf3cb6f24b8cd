// Announces one string and then lists two in the array.
int max_productions = 1;
char *productions[] = { "", "a ::= b", };
