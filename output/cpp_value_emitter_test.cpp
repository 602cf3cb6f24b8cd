/*
 * Pins down when the value writer claims a marker and when it declines. Each row pairs a block
 * list with a template name, and run must either return 0 and write the alias, or return 1 and
 * leave the stream empty.
 */
#include "output/cpp_value_emitter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Which merges the writer takes part in: the internal vogue template with a value type only.
TEST(CppValueEmitter, OnlyVogueWithAValueType) {
  code_block_list typed, untyped, blank;
  add_code_block(typed, "kelp_value_type", "{\nlong\n}");
  add_code_block(untyped, "kelp_global", "{\nint g;\n}");
  // Only white space between the braces counts as no value type, so the row with this list expects
  // 1.
  add_code_block(blank, "kelp_value_type", "{\n  \n}");
  struct row {
    const code_block_list* blocks;
    const char* template_name;
    int answered;
  };
  const row rows[] = {
      {&typed, "vogue", 0}, {&typed, "sienna", 1}, {&typed, "classic", 1}, {&typed, "", 1},
      {&untyped, "vogue", 1}, {&blank, "vogue", 1}, {nullptr, "vogue", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.template_name);
    cpp_value_emitter_input input;
    input.code_blocks = r.blocks;
    input.template_name = r.template_name;
    cpp_value_emitter writer(input);
    std::ostringstream out;
    EXPECT_EQ(writer.run(out, "kelp_global", "", ""), r.answered);
    // A marker the writer does not know is declined even when a value type is set.
    EXPECT_EQ(writer.run(out, "cpp_bnf_source", "", ""), 1);
    if (r.answered) EXPECT_EQ(out.str(), "");
    else EXPECT_NE(out.str().find("using value_type = long;\n"), std::string::npos);
  }
}

}  // namespace
