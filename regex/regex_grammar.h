// The regular-expression grammar as the expression parser and its semantic actions see it:
// production numbers (the reduction numbers of regex_semantics), the production texts, the
// number of terminals each production hands to its action, and the token numbers. The grammar
// is compiled with single-character tokens numbered by their character code, so the character
// c is token c; the standard tokens follow at 256.
#pragma once

#include <string>

constexpr int regex_max_productions = 161;  // productions 1..160; entry 0 is empty

constexpr int regex_token_unknown = 256;
constexpr int regex_token_error = 257;
constexpr int regex_token_eos = 258;
constexpr int regex_token_any = 259;
constexpr int regex_token_null = 260;
constexpr int regex_token_start = 261;
constexpr int regex_token_goal = 262;

// Reduction numbers of the productions that stand for one character each.
constexpr int regex_first_identifier_character = 41;  // A-Z, a-z, _, 0-9: 41..103
constexpr int regex_first_ordinary_character = 104;   // ! @ # % & / , ; = ~ { } < > " ' ` space
constexpr int regex_first_reserved_character = 122;   // $ ^ + - * . : ? ( ) [ ] \ |
constexpr int regex_first_slash_character = 136;      // t r n
constexpr int regex_first_hex_digit = 139;            // 0-9, A-F, a-f: 139..160

extern const char* const regex_identifier_characters;  // in production order
extern const char* const regex_ordinary_characters;
extern const char* const regex_reserved_characters;
extern const char* const regex_slash_characters;
extern const char* const regex_hex_digits;

// "hex_digit ::= f"; "" for 0 and numbers outside 1..160.
const char* regex_production_text(int production);
// The terminals on the production's right-hand side (the argc of its semantic action).
int regex_production_terminals(int production);

// A token's name as the parser's messages show it: a character token that the grammar uses
// (the printable characters 32..126) is the character itself, EOS is "EOS", and a number
// without a token gives "".
std::string regex_token_name(int token);
