/* bison's side of the embedded JSON benchmark: the same grammar and the same value count. */
%{
#include <stdio.h>
int yylex(void);
void yyerror(const char *message);
long json_values;
%}
%define api.value.type {long}
%token JSON_TRUE JSON_FALSE JSON_NULL JSON_OPEN_BRACE JSON_CLOSE_BRACE JSON_COMMA JSON_COLON JSON_OPEN_BRACKET
%token JSON_CLOSE_BRACKET JSON_STRING JSON_NUMBER
%start json
%%
json: json_element { json_values = $1; };
json_value: json_object | json_array | json_string { $$ = 0; } | json_number { $$ = 0; }
  | JSON_TRUE { $$ = 0; } | JSON_FALSE { $$ = 0; } | JSON_NULL { $$ = 0; };
json_object: JSON_OPEN_BRACE json_members JSON_CLOSE_BRACE { $$ = $2; } | JSON_OPEN_BRACE JSON_CLOSE_BRACE { $$ = 0; };
json_members: json_member | json_members JSON_COMMA json_member { $$ = $1 + $3; };
json_member: json_string JSON_COLON json_element { $$ = $3; };
json_array: JSON_OPEN_BRACKET json_elements JSON_CLOSE_BRACKET { $$ = $2; } | JSON_OPEN_BRACKET JSON_CLOSE_BRACKET { $$ = 0; };
json_elements: json_element | json_elements JSON_COMMA json_element { $$ = $1 + $3; };
json_element: json_value { $$ = $1 + 1; };
json_string: JSON_STRING;
json_number: JSON_NUMBER;
%%
extern FILE *yyin;
void yyerror(const char *message) { fprintf(stderr, "%s\n", message); }
int main(int argc, char **argv) {
    if (argc < 2 || !(yyin = fopen(argv[1], "rb"))) { fprintf(stderr, "no input\n"); return 2; }
    int r = yyparse();
    if (r == 0) printf("values %ld\n", json_values);
    return r;
}
