// Announces three strings and then lists two in the array.
int max_productions = 3;
char *productions[] = { "", "a ::= b" };
