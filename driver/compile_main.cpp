/*
 * Scans the compile-mode options into the global opt, checks that they fit together, then lists or
 * writes out a template or compiles one grammar. The scan has to run first, since the argument
 * count and argv[1] are read afterwards as the grammar file. The counters are turned into one
 * compile_options, which both the lint and the chosen driver receive. The driver's status decides
 * the result, and lint warnings matter only when the build succeeded.
 */
#include "driver/compile_main.h"

#include "driver/compile_driver.h"
#include "driver/conflict_options.h"
#include "driver/entry.h"
#include "driver/grammar_lint.h"
#include "driver/help_texts.h"
#include "support/option_scanner.h"
#include "output/template_engine.h"
#include "output/template_table.h"
#include "support/app.h"
#include "support/options.h"
#include "support/text.h"

namespace {

const char* const compile_letters = "gtpxsilcdkyOX";

hook_result compile_hook(char letter) {
  if (letter != 'v') return hook_result::not_mine;
  // v is not among compile_letters, so its own counter is raised here along with the six listings
  // it stands for.
  for (const char c : {'v', 't', 'p', 'g', 'x', 's', 'i'}) ++opt[c];
  return hook_result::taken;
}

}  // namespace

int compile_main(int argc, char** argv, const long_option_settings& long_options) {
  option_form form;
  form.letters = compile_letters;
  form.values = {{'o', "output_filename.ext", &opt.o_value},
                 {'m', "template_filename.ext", &opt.m_value},
                 {'M', "internal_template_name", &opt.M_value}};
  form.sub_letter_option = 'U';
  // -Ux, -Us, -Ui: the listings before the LALR merge, each counted.
  form.sub_letter = [](char sub) {
    switch (sub) {
      case 'x': ++opt.Ux; return true;
      case 's': ++opt.Us; return true;
      case 'i': ++opt.Ui; return true;
      default: return false;
    }
  };
  // The first pass in driver/entry.cpp keeps the letters it does not know, so this scan is the one
  // that has to reject them.
  form.unknown = unknown_letters::fail;
  form.hook = compile_hook;
  scan_options(argc, argv, form);

  if (opt['d']) {
    print_internal_template_list();
    return 0;
  }
  if (opt['m'] + opt['M'] > 1) {
    print("%s: you can not specify more than one template\n", app.name);
    return 1;
  }
  // An empty value text counts as the option not given (as in -o "").
  const int positional = argc - 1;
  // This has to come before the next check: -M with neither a grammar nor -o goes to
  // output_template here, and would otherwise end with status 2.
  if (positional == 0 && !opt.M_value.empty()) return output_template(opt.M_value, opt.o_value);
  if (opt.o_value.empty() && (!opt.m_value.empty() || !opt.M_value.empty())) {
    print("%s: template specified, but no output file given\n", app.name);
    return 2;
  }
  if (positional != 1) {
    print_compile_usage(0);
    return 0;
  }
  const compile_options options = compile_options_of(opt, long_options, build_stamp(), command_line_text());
  const lint_result lint = options.features.lint ? lint_grammar_file(argv[1], options) : lint_result::clean;
  if (lint == lint_result::refused) return 1;
  const int status = options.legacy_reader ? xbnf_kelp(argv[1], options) : bnf_kelp(argv[1], options);
  // Tested ahead of the general failure, which would print the failure line and return -1000 as
  // the status.
  if (status == conflicts_failed) return 1;  // a good build, failed for its conflicts: nothing more to say
  if (status != 0) {
    print("%s: bnf compile failed\n", app.name);
    return status;
  }
  return lint == lint_result::warned ? 1 : 0;
}
