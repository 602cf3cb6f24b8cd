// The lexer table listing: the shown columns of every row of a lexer table block, with each
// row's match token. The lexer test mode prints it for its ordinary lexer (-l).
#pragma once

#include <ostream>

#include "grammar/grammar.h"
#include "regex/lexer_merge.h"

// The lexer table listing of block. Columns shown: every column with a non-zero entry in some
// row, and always SOL (256) and EOL (257). Match tokens are named from all_tokens (by id).
void write_lexer_table_listing(std::ostream& out, const lexer_block_view& block,
                               const token_refs& all_tokens);
