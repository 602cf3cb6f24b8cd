#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/option_scanner.h"
#include "support/options.h"
#include "tests/unit/argument_array.h"

// The scanner's rules on small forms of the test's own; the program's real forms are
// exercised through the command line by the golden cases.
namespace {

// Letters a b c counted; unknown letters stay in their argument; '-' ends the scan;
// z stops it, y sets b to 5.
option_form keeping_form() {
  option_form form;
  form.letters = "abc";
  form.sub_letter_option = 'C';
  form.sub_letter = [](char sub) {
    int* counter = sub == 'x' ? &opt.Cx : sub == 'p' ? &opt.Cp : sub == 't' ? &opt.Ct : nullptr;
    if (counter) ++*counter;
    return counter != nullptr;
  };
  form.unknown = unknown_letters::keep;
  form.dash_ends_scan = true;
  form.hook = [](char letter) {
    if (letter == 'z') return hook_result::stop;
    if (letter == 'y') {
      opt['b'] = 5;
      return hook_result::taken;
    }
    return hook_result::not_mine;
  };
  return form;
}

// Letters a b counted, o and m take values, U has sub-letters, v counts a and b as well.
option_form value_form() {
  option_form form;
  form.letters = "ab";
  form.values = {{'o', "output", &opt.o_value}, {'m', "template", &opt.m_value}};
  form.sub_letter_option = 'U';
  form.sub_letter = [](char sub) {
    int* counter = sub == 'x' ? &opt.Ux : sub == 's' ? &opt.Us : sub == 'i' ? &opt.Ui : nullptr;
    if (counter) ++*counter;
    return counter != nullptr;
  };
  form.hook = [](char letter) {
    if (letter != 'v') return hook_result::not_mine;
    for (const char c : {'v', 'a', 'b'}) ++opt[c];
    return hook_result::taken;
  };
  return form;
}

}  // namespace

TEST(option_scanner, unknown_letters_stay_in_place) {
  struct row {
    std::vector<std::string> in, out;
    int a, b;
  };
  const row rows[] = {
      {{"kelp", "-ax", "g.bnf"}, {"kelp", "-x", "g.bnf"}, 1, 0},
      {{"kelp", "-ab", "g.bnf"}, {"kelp", "g.bnf"}, 1, 1},
      {{"kelp", "-", "x"}, {"kelp", "x"}, 0, 0},
      {{"kelp", "-xaqa", "-b"}, {"kelp", "-xq"}, 2, 1},
      {{"kelp", "--", "-a", "-b"}, {"kelp", "-a", "-b"}, 0, 0},  // the scan ends at "--"
      {{"kelp", "-a-", "-b"}, {"kelp", "-b"}, 1, 0},
      {{"kelp", "-x-", "-a"}, {"kelp", "-x", "-a"}, 0, 0},
      {{"kelp", "p", "-qa", "r"}, {"kelp", "p", "-q", "r"}, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.in[1]);
    opt = option_settings{};
    arguments args(r.in);
    EXPECT_FALSE(scan_options(args.argc, args.pointers.data(), keeping_form()).stopped);
    EXPECT_EQ(args.remaining(), r.out);
    EXPECT_EQ(opt['a'], r.a);
    EXPECT_EQ(opt['b'], r.b);
  }
}

TEST(option_scanner, sub_letters_and_hooks) {
  opt = option_settings{};
  arguments args({"kelp", "-Cxpt", "-y"});
  scan_options(args.argc, args.pointers.data(), keeping_form());
  EXPECT_EQ(opt.Cx, 1);
  EXPECT_EQ(opt.Cp, 1);
  EXPECT_EQ(opt.Ct, 1);
  EXPECT_EQ(opt['b'], 5);  // taken by the hook, not counted
  EXPECT_EQ(args.remaining(), (std::vector<std::string>{"kelp"}));

  opt = option_settings{};
  arguments stop({"kelp", "-azb"});
  EXPECT_TRUE(scan_options(stop.argc, stop.pointers.data(), keeping_form()).stopped);
  EXPECT_EQ(opt['a'], 1);
  EXPECT_EQ(opt['b'], 0);  // letters after the stop are not read
}

TEST(option_scanner, counts_and_values) {
  opt = option_settings{};
  arguments args({"kelp", "-aa", "-a", "-v", "g.bnf", "-mo", "file.tpl", "out.cpp", "-Usi", "-o", "b.cpp"});
  scan_options(args.argc, args.pointers.data(), value_form());
  EXPECT_EQ(args.remaining(), (std::vector<std::string>{"kelp", "g.bnf"}));
  EXPECT_EQ(opt['a'], 4);
  EXPECT_EQ(opt['b'], 1);
  EXPECT_EQ(opt['v'], 1);
  EXPECT_EQ(opt.m_value, "file.tpl");
  EXPECT_EQ(opt.o_value, "out.cpp");  // the second -o is ignored
  EXPECT_EQ(opt['o'], 2);
  EXPECT_EQ(opt['U'], 1);
  EXPECT_EQ(opt.Us, 1);
  EXPECT_EQ(opt.Ui, 1);
  EXPECT_EQ(opt.Ux, 0);

  // A value option takes the next argument whatever it looks like.
  opt = option_settings{};
  arguments dash({"kelp", "-o", "-a", "g.bnf"});
  scan_options(dash.argc, dash.pointers.data(), value_form());
  EXPECT_EQ(opt.o_value, "-a");
  EXPECT_EQ(opt['a'], 0);
}
