#include "regex/regex_grammar.h"

#include <cstring>

const char* const regex_identifier_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";
const char* const regex_ordinary_characters = "!@#%&/,;=~{}<>\"'` ";
const char* const regex_reserved_characters = "$^+-*.:?()[]\\|";
const char* const regex_slash_characters = "trn";
const char* const regex_hex_digits = "0123456789ABCDEFabcdef";

namespace {

struct production_row {
  const char* text;
  int terminals;
};

const production_row first_productions[41] = {
    {"", 0},
    {"goal ::= regex", 0},
    {"regex ::= alternation", 0},
    {"alternation ::= concatenation", 0},
    {"alternation ::= alternation | concatenation", 1},
    {"concatenation ::= quantified", 0},
    {"concatenation ::= concatenation quantified", 0},
    {"quantified ::= meta", 0},
    {"quantified ::= meta *", 1},
    {"quantified ::= meta +", 1},
    {"quantified ::= meta ?", 1},
    {"meta ::= character", 0},
    {"meta ::= ^", 1},
    {"meta ::= $", 1},
    {"meta ::= .", 1},
    {"meta ::= list", 0},
    {"meta ::= ( regex )", 2},
    {"list ::= matching_list", 0},
    {"list ::= non_matching_list", 0},
    {"matching_list ::= [ list_spec ]", 2},
    {"non_matching_list ::= [ ^ list_spec ]", 3},
    {"list_spec ::= list_character", 0},
    {"list_spec ::= list_spec list_character", 0},
    {"list_character ::= range", 0},
    {"list_character ::= class", 0},
    {"list_character ::= character", 0},
    {"range ::= character - character", 1},
    {"class ::= [ : class_name : ]", 4},
    {"class_name ::= literal_string", 0},
    {"literal_string ::= identifier_character", 0},
    {"literal_string ::= literal_string identifier_character", 0},
    {"character ::= escape_sequence", 0},
    {"character ::= hex_character", 0},
    {"character ::= literal_character", 0},
    {"escape_sequence ::= \\ escaped_character", 1},
    {"hex_character ::= \\ x hex_digit hex_digit", 2},
    {"literal_character ::= identifier_character", 0},
    {"literal_character ::= ordinary_character", 0},
    {"escaped_character ::= reserved_character", 0},
    {"escaped_character ::= slash_character", 0},
    {"escaped_character ::= ordinary_character", 0},
};

struct character_group {
  int first;
  const char* left;
  const char* const* characters;
};

const character_group groups[] = {
    {regex_first_identifier_character, "identifier_character", &regex_identifier_characters},
    {regex_first_ordinary_character, "ordinary_character", &regex_ordinary_characters},
    {regex_first_reserved_character, "reserved_character", &regex_reserved_characters},
    {regex_first_slash_character, "slash_character", &regex_slash_characters},
    {regex_first_hex_digit, "hex_digit", &regex_hex_digits},
};

// Productions 41..160, built once: "left ::= c".
struct single_character_texts {
  std::string text[regex_max_productions];
  single_character_texts() {
    for (const character_group& g : groups) {
      const char* chars = *g.characters;
      for (std::size_t i = 0; chars[i] != '\0'; ++i)
        text[g.first + static_cast<int>(i)] = std::string(g.left) + " ::= " + chars[i];
    }
  }
};

const single_character_texts& single_texts() {
  static const single_character_texts texts;
  return texts;
}

}  // namespace

const char* regex_production_text(int production) {
  if (production <= 0 || production >= regex_max_productions) return "";
  if (production <= 40) return first_productions[production].text;
  return single_texts().text[production].c_str();
}

int regex_production_terminals(int production) {
  if (production <= 0 || production >= regex_max_productions) return 0;
  if (production <= 40) return first_productions[production].terminals;
  return 1;
}

std::string regex_token_name(int token) {
  if (token >= 32 && token <= 126) return std::string(1, static_cast<char>(token));
  switch (token) {
    case regex_token_unknown: return "UNKNOWN";
    case regex_token_error: return "ERROR";
    case regex_token_eos: return "EOS";
    case regex_token_any: return "ANY";
    case regex_token_null: return "NULL";
    case regex_token_start: return "START";
    case regex_token_goal: return "goal";
    default: return "";
  }
}
