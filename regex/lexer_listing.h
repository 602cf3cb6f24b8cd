// Listings that the lexer test mode prints and the compile listings share: the fixed-width
// token line of the tokens listing, and the lexer table listing (the shown columns of every
// row of a lexer table block, with each row's match token).
#pragma once

#include <ostream>
#include <string>

#include "grammar/grammar.h"
#include "regex/lexer_merge.h"

// One line of the tokens listing, without its line end: id, goal/real/virtual, nullable,
// terminal or product, kind (or eliminated), regex or plain, and the name.
std::string token_listing_line(const token& t);
// "Tokens\n\n", one token line per token of tokens in their order, then "\n".
void write_tokens_listing(std::ostream& out, const token_refs& tokens);

// The lexer table listing of block. Columns shown: every column with a non-zero entry in some
// row, and always SOL (256) and EOL (257). Match tokens are named from all_tokens (by id).
void write_lexer_table_listing(std::ostream& out, const lexer_block_view& block,
                               const token_refs& all_tokens);
