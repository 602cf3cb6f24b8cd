// Character names: short_ascii and long_ascii (256 entries each, by character code), and the
// identifier forms of token names built from them.
#pragma once

#include <string>

extern const char* const short_ascii[256];
extern const char* const long_ascii[256];

// The identifier form of a token name: one character gives its long name; a longer name joins
// letters, digits and '_' as they are and other characters' short names with '_' around them
// (a+b gives a_PLUS_b, "::=" gives COLON_COLON_EQ). An empty name gives an empty text.
std::string ident_of(const std::string& name);
// "TOK_" followed by ident_of(name).
std::string define_name_of(const std::string& name);
