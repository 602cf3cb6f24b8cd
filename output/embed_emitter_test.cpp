/*
 * Checks how embed_namespace chooses a name: the kelp_namespace block's text without its braces
 * and surrounding blanks, otherwise the base name turned into an identifier, even when empty.
 */
#include "output/embed_emitter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EmbedNamespace, FromTheBlockOrTheBaseName) {
  code_block_list blocks;
  EXPECT_EQ(embed_namespace(&blocks, "calc"), "calc");
  EXPECT_EQ(embed_namespace(&blocks, "my-grammar.v2"), "my_grammar_v2");
  EXPECT_EQ(embed_namespace(&blocks, "2d"), "grammar_2d");
  EXPECT_EQ(embed_namespace(nullptr, ""), "grammar_");
  add_code_block(blocks, "kelp_namespace", "{\n  app::query\n}");
  EXPECT_EQ(embed_namespace(&blocks, "calc"), "app::query");
}

}  // namespace
