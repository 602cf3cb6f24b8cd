// A small hand-made table set for the emitter and reader tests: nine grammar tokens (one a
// regular expression with a friendly name), three productions of which one is scoped, three
// parser states, a three-state lexer and a context lexer.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "grammar/grammar.h"
#include "output/table_rows.h"

struct table_fixture {
  token_table tokens{0};
  production_table productions;
  parser_table_rows rows;
  token* a = nullptr;
  token* plus = nullptr;
  token* number = nullptr;
  token* expr = nullptr;
  token* list = nullptr;

  table_fixture() {
    std::uint32_t next = 6;
    a = tokens.find_or_create("a", &next);
    plus = tokens.find_or_create("+", &next);
    number = tokens.find_or_create("/x+/", &next);
    number->regex = 1;
    number->friendly_name = "/number/";
    number->printable_friendly_name = "/number/";
    expr = tokens.find_or_create("expr", &next);
    list = tokens.find_or_create("list", &next);
    tokens.goal = expr;
    expr->goal = 1;

    add({expr, a}, "{\n  $$ = 1;\n}");
    add({expr, expr, plus, a}, "");
    add({list, tokens.null}, "");

    // States 0..3; state 1: a -> 2, expr -> 3; state 2 reduces by 1 on EOS and +; state 3
    // shifts + and accepts on EOS.
    rows.transition_tokens = {0, 6, 9, 0, 2, 7, 0, 2, 7, 0};
    rows.transition_actions = {0, 2, 3, 0, -1, -1, 0, -3, 2, 0};
    rows.transition_state_index = {0, 1, 4, 7, 10};
    rows.reductions = {{0, 0, 0}, {9, 1, 1}, {9, 3, 2}, {-10, 0, 0}};
    rows.string_tokens = {"UNKNOWN", "ERROR", "EOS", "ANY", "NULL", "START", "a", "+", "/x+/", "expr", "list"};
    rows.regex_tokens = rows.string_tokens;
    rows.regex_tokens[8] = "/number/";
    rows.productions = {"", "expr ::= a", "expr ::= expr + a", "list ::= NULL"};
    rows.input_tokens = {7, 8, 6};
    rows.regex_lex_state_action.assign(3 * 258, 0);
    rows.regex_lex_state_action[258 + 'a'] = -6;
    rows.regex_lex_state_action[258 + '+'] = -7;
    rows.regex_lex_state_action[258 + '0'] = 2;
    rows.regex_lex_state_action[2 * 258 + '1'] = 2;
    rows.regex_lex_state_action[2 * 258 + 257] = -2;
    rows.regex_lex_state_match = {1, 0, 8};
    rows.context_lex_contexts = 1;
    rows.context_lex_state = {1, 1, 1, 1};
  }

  void add(std::initializer_list<token*> symbols, const std::string& code) {
    auto p = std::make_unique<production>();
    for (token* t : symbols) p->tokens.append(t);
    p->code = code;
    if (p->lhs() == list) p->has_scope = 1;
    if (productions.add(p) != nullptr) throw std::logic_error("duplicate production in the fixture");
  }
};
