// The default grammar reader's built-in table set: the tables kelp generates for the grammar of
// grammar files (grammar/bnf.bnf) with a context-aware lexer, compiled in.
#pragma once

#include "runtime/parser_tables.h"

const parser_tables& bnf_builtin_tables();
