/* The calculator of examples/calc_embed for bison: the same grammar and values, one
   expression a line on standard input, "%.17g" or "error" a line on standard output. */
%{
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
static const char *in;
static double result;
int yylex(void);
static void yyerror(const char *s) { (void)s; }
%}
%define api.value.type {double}
%token NUMBER
%%
calc: expr { result = $1; };
expr: expr '+' term { $$ = $1 + $3; } | expr '-' term { $$ = $1 - $3; } | term;
term: term '*' factor { $$ = $1 * $3; } | term '/' factor { $$ = $1 / $3; } | factor;
factor: '-' factor { $$ = -$2; } | primary;
primary: NUMBER | '(' expr ')' { $$ = $2; };
%%
int yylex(void) {
  while (*in == ' ' || *in == '\t') ++in;
  if (!*in) return 0;
  if (isdigit((unsigned char)*in)) {
    char *end;
    yylval = strtod(in, &end);
    in = end;
    return NUMBER;
  }
  return (unsigned char)*in++;
}

int main(void) {
  static char line[1 << 16];
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\n")] = 0;
    in = line;
    if (yyparse() == 0)
      printf("%.17g\n", result);
    else
      printf("error\n");
  }
  return 0;
}
