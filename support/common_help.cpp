/*
 * Writes the shared help texts through print_text. Lines that name the program are filled in on a
 * copy, since the given texts are constant.
 */
#include "support/common_help.h"

#include <string>

#include "support/app.h"
#include "support/text.h"

void print_common_option_lines() {
  for (const char* line :
       {"\n", "     -G debug\n", "     -W wait for enter key before exiting\n", "     -T print time taken\n",
        "     -D once enables descape of words in [ ].  Use -DD for more help.\n",
        "        [NAME], [xHX], [oOCT], [aDEC], [NNN]\n", "     -P show progress\n",
        "     -RR help on regexes and regex classes.\n", "     -V Version\n", "     -- Stop -option parsing\n",
        "     -? This help message\n"})
    print_text(line);
}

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
