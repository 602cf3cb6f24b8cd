// The regular-expression grammar as the expression parser and its semantic actions see it: the
// built-in table set that kelp generates from regex/regex.bnf (regex/regex_tables.inc), with
// the production texts, the terminals each production hands to its action and the token
// names read from it. The grammar is compiled with single-character tokens numbered by their
// character code, so the character c is token c; the standard tokens follow at 256.
#pragma once

#include <string>

#include "runtime/parser_tables.h"

// The compiled-in tables (their lexer sections are empty: the parser reads characters).
const parser_tables& regex_builtin_tables();

// Productions 1 .. regex_max_productions() - 1; entry 0 is empty.
int regex_max_productions();
// "hex_digit ::= f"; "" for 0 and numbers outside the table.
std::string regex_production_text(int production);
// The terminals on the production's right-hand side (the argc of its semantic action).
int regex_production_terminals(int production);

// A token's name as the parser's messages show it: a character token that the grammar uses
// (the printable characters 32..126) is the character itself, EOS is "EOS", and a number
// without a token gives "".
std::string regex_token_name(int token);
