#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/diagnostics.h"
#include "support/list.h"
#include "support/text.h"
#include "support/timer.h"

// Control bytes and bytes above 0x7E come out as two upper-case hex digits unless they have a
// short form: char(200) gives \xC8, a tab gives \t.
TEST(escape, whitespace_and_string_forms) {
  struct row { std::string in, whitespace, c_string; };
  const row rows[] = {
      {"a\tb", "a\\tb", "a\\tb"},
      {std::string("\t") + char(200), "\\t\\xC8", "\\t\\xC8"},
      {"\"\\", "\"\\", "\\\"\\\\"},  // only the C-string form escapes these
      {std::string("\r\n\x01\x7f", 4), "\\r\\n\\x01\\x7F", "\\r\\n\\x01\\x7F"},
      {"plain ~", "plain ~", "plain ~"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(escape_whitespace(r.in), r.whitespace);
    EXPECT_EQ(escape_string(r.in), r.c_string);
  }
}

TEST(strf, long_texts_come_back_whole) {
  const std::string long_text(5000, 'x');
  EXPECT_EQ(strf("%s!", long_text.c_str()), long_text + "!");
  EXPECT_EQ(strf("%d-%s", 7, "z"), "7-z");
}

TEST(files, missing_file_error_text) {
  std::ifstream in = infilestream("/nonexistent/dir/file.bnf");
  EXPECT_FALSE(in.good());
  // The text in parentheses is the system's own wording for the error, so this expectation depends
  // on the platform and its locale.
  EXPECT_EQ(fileerror(), "can't open /nonexistent/dir/file.bnf (No such file or directory)");
}

TEST(exception, finished_text_versus_format) {
  EXPECT_EQ(app_exception("plain").s, "plain");
  try {
    throw_exception("line %d: missing LHS", 3);
  } catch (const app_exception& e) {
    const std::string text = e.what();
    // rfind from position 0 can match at the start only, which makes this a test of the prefix;
    // the function name and line number after it are left open.
    EXPECT_EQ(text.rfind("line 3: missing LHS\r\n    in support_test.cpp:", 0), 0u) << text;
    EXPECT_NE(text.find("line "), std::string::npos);
  }
}

namespace demo {
struct widget {
  // The macro has to be expanded inside the member function, so that the signature carries both
  // the namespace and the class.
  void act(int) { name = qualified_function_name(__PRETTY_FUNCTION__); }
  std::string name;
};
}  // namespace demo

TEST(exception, qualified_function_names) {
  demo::widget w;
  w.act(1);
  EXPECT_EQ(w.name, "demo::widget::act");
  EXPECT_EQ(qualified_function_name("void xbnf_parser::parse_bnf(const std::string&)"), "xbnf_parser::parse_bnf");
  EXPECT_EQ(qualified_function_name("int main(int, char**)"), "main");
  EXPECT_EQ(qualified_function_name("std::vector<int> automaton::build()"), "automaton::build");
  // Unnamed namespaces, as g++ and clang++ write them, are left out.
  EXPECT_EQ(qualified_function_name("void {anonymous}::goal(int, int)"), "goal");
  EXPECT_EQ(qualified_function_name("void (anonymous namespace)::goal(int, int)"), "goal");
  EXPECT_EQ(qualified_function_name("int (anonymous namespace)::scanner::scan(std::istream &)"), "scanner::scan");
}

TEST(timer, hms_form) {
  EXPECT_EQ(timer::hms(0), "0:00:00.000");
  // 3723004 is 3600000 + 2 * 60000 + 3 * 1000 + 4 milliseconds.
  EXPECT_EQ(timer::hms(3723004), "1:02:03.004");
  // Hours are not carried into days, and they may take more than two digits.
  EXPECT_EQ(timer::hms(100ull * 3600000), "100:00:00.000");
}

namespace {
struct rec {
  int key;
  int tag;
  std::string name;
};
// Keys can be equal, so the order of a sorted list is checked by the tags, which differ in each
// record.
std::vector<int> tags(const std::vector<rec*>& v) {
  std::vector<int> out;
  for (const rec* r : v) out.push_back(r->tag);
  return out;
}
}  // namespace

TEST(list_sort, follows_the_first_pivot_quicksort) {
  std::vector<rec> store = {{3, 0, ""}, {1, 1, ""}, {2, 2, ""}, {1, 3, ""}, {3, 4, ""}, {0, 5, ""}};
  std::vector<rec*> v;
  for (rec& r : store) v.push_back(&r);
  // The first pass has tag 0 (key 3) as pivot and leaves the tags as 1, 2, 3, 5, 0, 4. The range
  // before the pivot then becomes 5, 1, 3, 2.
  list_sort(v, [](const rec* a, const rec* b) { return a->key < b->key; });
  // Traced by hand through the pivot moves: equal keys 1 come out as 1,3 and 3s as 0,4.
  EXPECT_EQ(tags(v), (std::vector<int>{5, 1, 3, 2, 0, 4}));

  std::vector<rec> equal = {{7, 0, ""}, {7, 1, ""}, {7, 2, ""}, {7, 3, ""}, {7, 4, ""}};
  std::vector<rec*> e;
  for (rec& r : equal) e.push_back(&r);
  list_sort(e, [](const rec* a, const rec* b) { return a->key >= b->key; });
  EXPECT_EQ(tags(e), (std::vector<int>{4, 3, 2, 1, 0}));  // the predicate holds for ties: reversed
  // Starts from the reversed order left by the sort above, not from the order of the store.
  list_sort(e, [](const rec* a, const rec* b) { return a->key < b->key; });
  EXPECT_EQ(tags(e), (std::vector<int>{4, 3, 2, 1, 0}));  // a strict predicate moves nothing

  // A long run of equal keys under the reversing predicate must not exhaust the stack.
  std::vector<int> big(20000, 1);
  // Each pass puts all other entries of the range before the pivot, so a recursive form would nest
  // almost 20000 deep; here the open ranges wait in a vector on the heap.
  list_sort(big, [](int a, int b) { return a >= b; });
  EXPECT_EQ(big.size(), 20000u);
}

TEST(list, walks_indexes_and_ownership) {
  list<rec, ownership::refers> refs;
  rec a{1, 0, "a"}, b{2, 1, "b"}, c{3, 2, "c"};
  refs.append(&a);
  refs.append(&b);
  refs.append(&c);
  EXPECT_EQ(refs.get(-1), &c);
  EXPECT_EQ(refs.get(3), nullptr);
  EXPECT_EQ(refs.get(-4), nullptr);

  // Removing the cursor's entry during a walk: next() continues with its follower.
  EXPECT_EQ(refs.first(), &a);
  refs.remove_at(0);
  EXPECT_EQ(refs.next(), &b);
  EXPECT_EQ(refs.next(), &c);
  refs.remove(&c);
  EXPECT_EQ(refs.next(), nullptr);
  refs.clear();  // refers: the records stay alive
  EXPECT_EQ(a.key, 1);

  static int destroyed = 0;
  struct counted {
    ~counted() { ++destroyed; }
    std::string name;
  };
  {
    list<counted, ownership::owns_items> owned;
    owned.append(new counted);
    owned.append(new counted);
    owned.remove_at(0);
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2);
}

namespace {
// Captures what the program prints while it lives.
struct captured_output {
  // buffer is declared before old and so is built first; it must exist when its stream buffer is
  // handed over here.
  captured_output() : old(kout().rdbuf(buffer.rdbuf())) {}
  // Without this, kout() would go on writing to a buffer that is about to be destroyed.
  ~captured_output() { kout().rdbuf(old); }
  std::string text() const { return buffer.str(); }
  std::ostringstream buffer;
  std::streambuf* old;
};
}  // namespace

TEST(debug_printf, silent_without_level_and_whole_when_long) {
  debug_level = 0;
  {
    captured_output out;
    DEBUG_PRINTF("%s\n", "never");
    debug_printf("never either\n");
    EXPECT_EQ(out.text(), "");
  }
  debug_level = 1;
  // Longer than the 1024 bytes the message buffer starts with, so the text comes out whole only if
  // the buffer grows.
  const std::string long_text(3000, 'q');
  std::string first, second;
  {
    captured_output out;
    DEBUG_PRINTF("%s\n", long_text.c_str());
    first = out.text();
  }
  {
    captured_output out;
    debug_printf("again\n");  // keeps the location set last
    second = out.text();
  }
  debug_level = 0;
  // "yyyymmdd.hhmmss.mmm: support_test.cpp:<function>.NNNN: message"
  const std::regex stamp("^[0-9]{8}\\.[0-9]{6}\\.[0-9]{3}: support_test\\.cpp:[^ ]+\\.[0-9]{4}: ");
  EXPECT_TRUE(std::regex_search(first, stamp)) << first.substr(0, 80);
  // 3001 is the 3000 letters and the line feed.
  EXPECT_EQ(first.substr(first.size() - 3001), long_text + "\n");
  EXPECT_TRUE(std::regex_search(second, stamp)) << second;
  // The stamp up to its colon takes 20 characters, so the search from 20 finds the ": " after the
  // location. Only the locations are compared, as the times may differ.
  EXPECT_EQ(first.substr(20, first.find(": ", 20) - 20), second.substr(20, second.find(": ", 20) - 20));
}
