// The option scanner shared by the first pass and the mode parsers. It works in place on the
// argument array: what it consumes is removed, so that afterwards argv holds the program path
// followed by the remaining positional arguments in their command-line order. Every letter
// adds 1 to its counter in opt (support/options.h) unless the form's special hook takes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A letter that takes the next argument as its value; only the first value is kept.
struct value_option {
  char letter;
  const char* description;  // printed by the missing-value message
  std::string* target;
};

// What a form does with a letter it does not know.
enum class unknown_letters {
  fail,    // "unknown option -%c", status 1 (the mode parsers)
  keep,    // kept in the argument, behind its '-' (the first pass)
  ignore,  // dropped silently (the test modes)
};

enum class hook_result { not_mine, taken, stop };

struct option_form {
  std::string letters;  // letters counted by the form
  std::vector<value_option> values;
  // A letter whose following letters in the same word are its sub-letters ('C' in kelp's first
  // pass, 'U' in its compile mode): each goes to sub_letter, and one it refuses (or any, when
  // there is no sub_letter) ends the run as "unknown option -Cz".
  char sub_letter_option = 0;
  std::function<bool(char)> sub_letter;
  unknown_letters unknown = unknown_letters::fail;
  bool dash_ends_scan = false;  // a '-' letter ends the scan (the first pass)
  // Called before counting: may take a letter itself (-v, -K, -V); stop ends the scan.
  std::function<hook_result(char)> hook;
};

struct scan_result {
  bool stopped = false;  // the hook asked to stop (as -V does)
};

// Exits the process with status 1 on an option error, after printing its message.
scan_result scan_options(int& argc, char** argv, const option_form& form);
