#include "support/option_scanner.h"

#include <cstdlib>
#include <cstring>

#include "support/app.h"
#include "support/options.h"
#include "support/text.h"

namespace {

[[noreturn]] void option_error(const std::string& message) {
  print_text(message);
  print_flush();
  std::exit(1);
}

// Moves the later arguments down one place and keeps argv[argc] null, as it is for main.
void remove_argument(int& argc, char** argv, int index) {
  for (int k = index; k + 1 < argc; ++k) argv[k] = argv[k + 1];
  --argc;
  argv[argc] = nullptr;
}

const value_option* find_value(const option_form& form, char letter) {
  for (const value_option& v : form.values)
    if (v.letter == letter) return &v;
  return nullptr;
}

}  // namespace

scan_result scan_options(int& argc, char** argv, const option_form& form) {
  scan_result result;
  bool scan_ended = false;
  int i = 1;
  while (i < argc) {
    char* arg = argv[i];
    if (scan_ended || arg[0] != '-') {
      ++i;
      continue;
    }
    std::string kept;
    std::size_t pos = 1;
    const std::size_t length = std::strlen(arg);
    while (pos < length) {
      const char letter = arg[pos++];
      if (letter == '-' && form.dash_ends_scan) {
        scan_ended = true;
        kept.append(arg + pos, length - pos);  // not scanned any further
        break;
      }
      if (form.hook) {
        const hook_result taken = form.hook(letter);
        if (taken == hook_result::stop) {
          result.stopped = true;
          return result;
        }
        if (taken == hook_result::taken) continue;
      }
      if (const value_option* value = find_value(form, letter)) {
        ++opt[letter];
        if (i + 1 >= argc)
          option_error(strf("%s: -%c missing %s\n", app.name, letter, value->description));
        const std::string text = argv[i + 1];
        if (opt[letter] == 1) {
          *value->target = text;
        } else {
          print("%s: '-%c %s' ignored\n", app.name, letter, text.c_str());
        }
        remove_argument(argc, argv, i + 1);
        continue;
      }
      if (letter == form.sub_letter_option) {
        ++opt[letter];
        for (; pos < length; ++pos)
          if (!form.sub_letter || !form.sub_letter(arg[pos]))
            option_error(strf("%s: unknown option -%c%c\n", app.name, letter, arg[pos]));
        continue;
      }
      if (form.letters.find(letter) != std::string::npos) {
        ++opt[letter];
        continue;
      }
      switch (form.unknown) {
        case unknown_letters::fail:
          option_error(strf("%s: unknown option -%c\n", app.name, letter));
        case unknown_letters::keep:
          kept += letter;
          break;
        case unknown_letters::ignore:
          break;
      }
    }
    if (kept.empty()) {
      remove_argument(argc, argv, i);
    } else {
      // Kept letters are copied down right behind the group's '-'; never longer than before.
      std::memcpy(arg + 1, kept.data(), kept.size());
      arg[1 + kept.size()] = '\0';
      ++i;
    }
  }
  return result;
}
