/*
 * Splits double-dash words off the command line by matching them against a static table whose rows
 * pair a name with a value kind and a pointer to the settings member to fill. One loop over argv
 * looks up each word, checks its value, stores it and closes the gap, so argc and argv shrink in
 * place. A bad value ends the process instead of returning. A separate scan, which changes
 * nothing, looks for the test-mode letters.
 */
#include "driver/long_options.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/app.h"
#include "support/text.h"

namespace {

enum class value_kind { none, text, seconds };

struct long_option {
  const char* name;
  value_kind kind;
  // Where the option goes; exactly one of the two is used, by its kind.
  bool long_option_settings::*flag;
  std::string long_option_settings::*text;
  // Set for the seconds kind; the pointers a row doesn't use are null, so kind must be tested
  // before one is followed.
  double long_option_settings::*number;
};

// The one list of long options. A new option is one line here and one field in the settings.
const std::vector<long_option>& long_option_table() {
  using s = long_option_settings;
  static const std::vector<long_option> table = {
      {"help", value_kind::none, &s::help, nullptr, nullptr},
      {"version", value_kind::none, &s::version, nullptr, nullptr},
      {"lint", value_kind::none, &s::lint, nullptr, nullptr},
      {"explain", value_kind::none, &s::explain, nullptr, nullptr},
      {"explain-time", value_kind::seconds, nullptr, nullptr, &s::explain_seconds},
      {"conflicts-fail", value_kind::none, &s::conflicts_fail, nullptr, nullptr},
      {"report", value_kind::text, nullptr, &s::report, nullptr},
      {"allow-template-paths", value_kind::none, &s::allow_template_paths, nullptr, nullptr},
#ifdef KELP_TEST_BUILD
      {"lalr-reference", value_kind::none, &s::lalr_reference, nullptr, nullptr},
#endif
  };
  return table;
}

// Callers rely on this not returning: they go on to store the value with no further check.
[[noreturn]] void long_option_error(const std::string& message) {
  print_text(message);
  print_flush();
  std::exit(1);
}

// Needs index + count <= argc. With argc 5, index 2 and count 2, argv[4] moves to argv[2], argc
// becomes 3 and argv[3] becomes the null terminator.
void remove_arguments(int& argc, char** argv, int index, int count) {
  for (int k = index; k + count < argc; ++k) argv[k] = argv[k + count];
  argc -= count;
  argv[argc] = nullptr;
}

}  // namespace

bool asks_for_test_mode(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-' || arg[1] == '-') continue;
    // The letter may stand anywhere in the word, so "-cI" counts too.
    if (std::strpbrk(arg + 1, "IRL") != nullptr) return true;
  }
  return false;
}

long_option_settings take_long_options(int& argc, char** argv) {
  long_option_settings settings;
  int i = 1;
  while (i < argc) {
    const char* arg = argv[i];
    // A bare "--" stays in argv.
    if (std::strncmp(arg, "--", 2) != 0 || arg[2] == '\0') {
      ++i;
      continue;
    }
    const char* body = arg + 2;
    const char* equals = std::strchr(body, '=');
    const std::string name = equals ? std::string(body, equals) : std::string(body);
    const long_option* found = nullptr;
    for (const long_option& option : long_option_table())
      if (name == option.name) found = &option;
    if (!found) {
      ++i;  // not ours: the single-letter scanner reports it as it always did
      continue;
    }
    int used = 1;
    std::string value;
    if (found->kind == value_kind::none) {
      if (equals) long_option_error(strf("%s: option --%s takes no value\n", app.name, found->name));
      settings.*(found->flag) = true;
    } else {
      if (equals) {
        value = equals + 1;
      } else if (i + 1 < argc) {
        // The next word is taken even if it starts with a dash.
        value = argv[i + 1];
        used = 2;
      } else {
        long_option_error(strf("%s: option --%s needs a value\n", app.name, found->name));
      }
      if (found->kind == value_kind::text) {
        if (value.empty()) long_option_error(strf("%s: option --%s needs a value\n", app.name, found->name));
        settings.*(found->text) = value;
      } else {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // "5s" fails on *end; !(seconds > 0) also rejects NaN, and the upper bound rejects
        // infinity.
        if (value.empty() || *end != '\0' || !(seconds > 0) || seconds > 1e6)
          long_option_error(strf("%s: option --%s needs a number of seconds, not \"%s\"\n", app.name,
                                 found->name, value.c_str()));
        settings.*(found->number) = seconds;
      }
    }
    // i stays put, because the next unread word has moved into this slot.
    remove_arguments(argc, argv, i, used);
  }
  return settings;
}
