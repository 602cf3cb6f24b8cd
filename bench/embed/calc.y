/* bison's side of the calculator compile-time benchmark: examples/calc_embed in bison+flex. */
%{
#include <stdio.h>
int yylex(void);
static void yyerror(const char *s) { (void)s; }
static double result;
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
extern FILE *yyin;
int main(void) {
    if (yyparse() == 0) printf("%.17g\n", result);
    return 0;
}
