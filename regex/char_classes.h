// The 25 named character classes of regular expressions, as 256-byte maps indexed by byte
// value. A map byte '.' means "not a member"; any other byte means "member". The member bytes
// are chosen so that a map printed as text (the -RR chart) reads at a glance:
//   32 (space)              'S'
//   33-126 except 46        the character itself
//   46 ('.')                'D' (the character itself would read as "not a member")
//   0-31 and 127 (controls) 'C'
//   128-255                 'H'
// Every set of bytes the expression compiler builds (NFA node labels, unions, ranges,
// complements) uses the same member bytes, through regex_member_byte.
#pragma once

#include <string>

constexpr int regex_class_count = 25;

struct regex_class {
  const char* name;  // at most 7 characters
  const char* map;   // 256 bytes, not NUL-terminated
};

// none, blank, cr, eol, space, cntrl, digit, xdigit, lower, upper, alpha, alnum, word, ident,
// punct, graph, print, strok, dot, notnull, any, regord, regres, lobit, hibit: this order.
extern const regex_class regex_classes[regex_class_count];

// The member byte that stands for byte value c in every map.
char regex_member_byte(unsigned char c);

// The class of that name, or null.
const regex_class* find_regex_class(const std::string& name);

// The maps under the names the generated lexer runtime uses for them.
extern const char* const regex_class_none;
extern const char* const regex_class_blank;
extern const char* const regex_class_cr;
extern const char* const regex_class_eol;
extern const char* const regex_class_space;
extern const char* const regex_class_cntrl;
extern const char* const regex_class_digit;
extern const char* const regex_class_xdigit;
extern const char* const regex_class_lower;
extern const char* const regex_class_upper;
extern const char* const regex_class_alpha;
extern const char* const regex_class_alnum;
extern const char* const regex_class_word;
extern const char* const regex_class_ident;
extern const char* const regex_class_punct;
extern const char* const regex_class_graph;
extern const char* const regex_class_print;
extern const char* const regex_class_strok;
extern const char* const regex_class_dot;
extern const char* const regex_class_notnull;
extern const char* const regex_class_any;
extern const char* const regex_class_regord;
extern const char* const regex_class_regres;
extern const char* const regex_class_lobit;
extern const char* const regex_class_hibit;
