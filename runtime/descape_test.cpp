/*
 * Checks the descaping of single texts, the name lookup by itself, and the rewriting of an
 * argument array in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/descape.h"
#include "tests/unit/argument_array.h"

TEST(descape, names_in_brackets) {
  struct row { std::string in, out; };
  // Input that names no character must come back unchanged, brackets included: unknown names,
  // wrong digits, four digits, an empty group or a missing ']'.
  const row rows[] = {
      {"[HAT]word", "^word"}, {"[x5E]", "^"}, {"[a94]", "^"}, {"[o136]", "^"}, {"[94]", "^"},
      {"[HAT", "[HAT"}, {"[NOSUCH]", "[NOSUCH]"}, {"[A]", "A"}, {"[a300]", ","},
      {"[xZZ]", "[xZZ]"}, {"[ab]", "[ab]"}, {"[100]", "d"}, {"[65][66]", "AB"},
      {"[AMPERSAND]", "&"}, {"[5]", "5"}, {"[LF]", "\n"}, {"[x4g]", "[x4g]"}, {"[o8]", "[o8]"},
      {"a[[HAT]]b", "a[[HAT]]b"},  // "[[HAT" is no name; the group ends at the first ']'
      {"[]", "[]"}, {"[1234]", "[1234]"}, {"[X41]", "A"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(descape_named(r.in), r.out);
  }
  // Code 0 must stay distinct from the -1 of an unknown name.
  EXPECT_EQ(character_from_name("NUL"), 0);
  EXPECT_EQ(character_from_name("A255"), 255);
  EXPECT_EQ(character_from_name("ASCII_130"), 130);
  EXPECT_EQ(character_from_name("nothing"), -1);
}

TEST(descape, arguments_in_place_and_nul_ends_them) {
  arguments args({"kelp", "[HAT]x", "a[NUL]b"});
  descape_arguments(args.argc, args.pointers.data());
  EXPECT_STREQ(args.pointers[1], "^x");
  // The 'b' after the NUL is still copied, but a reader of the plain string stops before it.
  EXPECT_STREQ(args.pointers[2], "a");
}
