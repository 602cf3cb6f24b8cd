// String table whose second entry is a bare, unquoted name.
int max_productions = 2;
char *productions[] = { "", a, };
