#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/option_scanner.h"
#include "support/options.h"
#include "tests/unit/argument_array.h"

namespace {

option_form first_pass_form() {
  option_form form;
  form.letters = "DGILPRTW?";
  form.sub_letter_option = 'C';
  form.unknown = unknown_letters::keep;
  form.dash_ends_scan = true;
  form.hook = [](char letter) {
    if (letter == 'V') return hook_result::stop;
    if (letter == 'K') {
      opt['t'] = max_trace_level;
      return hook_result::taken;
    }
    return hook_result::not_mine;
  };
  return form;
}

option_form compile_form() {
  option_form form;
  form.letters = "gtpxsilcdkyOX";
  form.values = {{'o', "output_filename.ext", &opt.o_value},
                 {'m', "template_filename.ext", &opt.m_value},
                 {'M', "internal_template_name", &opt.M_value}};
  form.sub_letter_option = 'U';
  form.hook = [](char letter) {
    if (letter != 'v') return hook_result::not_mine;
    for (const char c : {'v', 't', 'p', 'g', 'x', 's', 'i'}) ++opt[c];
    return hook_result::taken;
  };
  return form;
}

}  // namespace

TEST(option_scanner, first_pass_keeps_unknown_letters_in_place) {
  struct row {
    std::vector<std::string> in, out;
    int G, T;
  };
  const row rows[] = {
      {{"kelp", "-Gt", "g.bnf"}, {"kelp", "-t", "g.bnf"}, 1, 0},
      {{"kelp", "-GT", "g.bnf"}, {"kelp", "g.bnf"}, 1, 1},
      {{"kelp", "-", "x"}, {"kelp", "x"}, 0, 0},
      {{"kelp", "-tGsG", "-T"}, {"kelp", "-ts"}, 2, 1},
      {{"kelp", "--", "-G", "-T"}, {"kelp", "-G", "-T"}, 0, 0},  // the pass ends at "--"
      {{"kelp", "-G-", "-T"}, {"kelp", "-T"}, 1, 0},
      {{"kelp", "-t-", "-G"}, {"kelp", "-t", "-G"}, 0, 0},
      {{"kelp", "a", "-xG", "b"}, {"kelp", "a", "-x", "b"}, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.in[1]);
    opt = option_settings{};
    arguments args(r.in);
    EXPECT_FALSE(scan_options(args.argc, args.pointers.data(), first_pass_form()).stopped);
    EXPECT_EQ(args.remaining(), r.out);
    EXPECT_EQ(opt['G'], r.G);
    EXPECT_EQ(opt['T'], r.T);
  }
}

TEST(option_scanner, first_pass_sub_letters_and_specials) {
  opt = option_settings{};
  arguments args({"kelp", "-Cxpt", "-CM", "-K"});
  scan_options(args.argc, args.pointers.data(), first_pass_form());
  EXPECT_EQ(opt.Cx, 1);
  EXPECT_EQ(opt.Cp, 1);
  EXPECT_EQ(opt.Ct, max_trace_level);
  EXPECT_EQ(opt['t'], max_trace_level);
  EXPECT_EQ(args.remaining(), (std::vector<std::string>{"kelp"}));

  opt = option_settings{};
  arguments version({"kelp", "-TVG"});
  EXPECT_TRUE(scan_options(version.argc, version.pointers.data(), first_pass_form()).stopped);
  EXPECT_EQ(opt['T'], 1);
  EXPECT_EQ(opt['G'], 0);  // letters after V are not read
}

TEST(option_scanner, compile_mode_counts_and_values) {
  opt = option_settings{};
  arguments args({"kelp", "-tt", "-t", "-v", "g.bnf", "-mo", "file.tpl", "out.cpp", "-Usi", "-o", "b.cpp"});
  scan_options(args.argc, args.pointers.data(), compile_form());
  EXPECT_EQ(args.remaining(), (std::vector<std::string>{"kelp", "g.bnf"}));
  EXPECT_EQ(opt['t'], 4);
  for (const char c : {'v', 'p', 'g', 'x', 's', 'i'}) EXPECT_EQ(opt[c], 1) << c;
  EXPECT_EQ(opt.m_value, "file.tpl");
  EXPECT_EQ(opt.o_value, "out.cpp");  // the second -o is ignored
  EXPECT_EQ(opt['o'], 2);
  EXPECT_EQ(opt['U'], 1);
  EXPECT_EQ(opt.Us, 1);
  EXPECT_EQ(opt.Ui, 1);
  EXPECT_EQ(opt.Ux, 0);

  // A value option takes the next argument whatever it looks like.
  opt = option_settings{};
  arguments dash({"kelp", "-o", "-t", "g.bnf"});
  scan_options(dash.argc, dash.pointers.data(), compile_form());
  EXPECT_EQ(opt.o_value, "-t");
  EXPECT_EQ(opt['t'], 0);
}
