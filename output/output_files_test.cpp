/*
 * Checks, over one table of paths, that the two functions split at either kind of slash or at a
 * drive colon, give "." without a directory, and drop only the last extension.
 */
#include "output/output_files.h"

#include <gtest/gtest.h>

#include <string>

TEST(paths, dirname_and_basename) {
  struct row { std::string path, dir, base; };
  const row rows[] = {
      {"a/b/c.bnf", "a/b", "c"},
      {"c.bnf", ".", "c"},
      {"dir/parser.v2.bnf", "dir", "parser.v2"},
      {"grammar", ".", "grammar"},
      {"dir.x/grammar", "dir.x", "grammar"},
      {"c:\\x\\y.cpp", "c:\\x", "y"},
      {"drive:name.ext", ".", "name"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(dirname(r.path), r.dir);
    EXPECT_EQ(basename_without_extension(r.path), r.base);
  }
}
