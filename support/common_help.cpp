#include "support/common_help.h"

#include <string>

#include "support/app.h"
#include "support/text.h"

namespace {

// The lines in order; kelp_only marks the options that only kelp itself takes.
void print_option_lines(bool with_kelp_only) {
  struct line { const char* text; bool kelp_only; };
  static const line lines[] = {{"\n", false},
                               {"     -G debug\n", false},
                               {"     -W wait for enter key before exiting\n", false},
                               {"     -T print time taken\n", false},
                               {"     -D once enables descape of words in [ ].  Use -DD for more help.\n", false},
                               {"        [NAME], [xHX], [oOCT], [aDEC], [NNN]\n", false},
                               {"     -P show progress\n", true},
                               {"     -RR help on regexes and regex classes.\n", true},
                               {"     -V Version\n", false},
                               {"     -- Stop -option parsing\n", false},
                               {"     -? This help message\n", false}};
  for (const line& l : lines)
    if (with_kelp_only || !l.kelp_only) print_text(l.text);
}

}  // namespace

void print_common_option_lines() { print_option_lines(true); }

void print_program_option_lines() { print_option_lines(false); }

void print_named_lines(std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    std::string text = line;
    // With the name "kelp", "%s -x" becomes "kelp -x" and the search goes on from position 1 of
    // the changed text.
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 1))
      text.replace(at, 2, app.name);
    print_text(text);
  }
}
