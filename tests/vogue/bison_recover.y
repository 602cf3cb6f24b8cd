/* The sums of recover.bnf with bison's error recovery, for the same printed lines. */
%{
#include <ctype.h>
#include <stdio.h>
static int yylex(void);
static void yyerror(const char* message) { (void)message; }
%}
%define api.value.type {long}
%token NUMBER
%%
program: program stmt | stmt ;
stmt: sum ';' { printf("= %ld\n", $1); }
    | error ';' { printf("skipped\n"); } ;
sum: sum '+' term { $$ = $1 + $3; }
   | sum '-' term { $$ = $1 - $3; }
   | term ;
term: NUMBER
    | '(' sum ')' { $$ = $2; }
    | '(' error ')' { $$ = 0; } ;
%%
static int yylex(void) {
  int c;
  do c = getchar(); while (c == ' ' || c == '\n' || c == '\t');
  if (c == EOF) return 0;
  if (isdigit(c)) {
    long v = 0;
    for (; isdigit(c); c = getchar()) v = v * 10 + (c - '0');
    ungetc(c, stdin);
    yylval = v;
    return NUMBER;
  }
  return c;
}
int main(void) { return yyparse() == 2; }
