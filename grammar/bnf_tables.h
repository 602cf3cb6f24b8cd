// The default grammar reader's built-in table set: the tables kelp generates for the grammar of
// grammar files (grammar/bnf.bnf) with a context-aware lexer, compiled in.
#pragma once

#include "runtime/parser.h"
#include "runtime/parser_tables.h"

const parser_tables& bnf_builtin_tables();
// The index of its lexer tables, made with them (the runtime scanner's byte classes and merged
// rows), so that the reader's parser need not build it on every run.
const parser::lexer_index_data& bnf_builtin_lexer_index();
