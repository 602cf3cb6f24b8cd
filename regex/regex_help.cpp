/*
 * Prints the regex help page in two parts: a fixed table of the syntax, then a chart with one row
 * for each entry of regex_classes. All chart rows share one layout, a name field and a space
 * followed by 130 character columns, so the headings line up with the class maps. The class rows
 * are read from the maps and follow them by themselves, while the heading rows are literals whose
 * printed width has to be kept by hand.
 */
#include "regex/regex_help.h"

#include "regex/char_classes.h"
#include "support/text.h"

namespace {

// A minimum width, not a limit: a name longer than nine characters is printed whole and pushes its
// row out of line. It is an int because the * in the formats takes an int argument.
constexpr int name_width = 9;

// Puts | over every tenth column from 0 to 120 and + over the fives between them.
void print_rule() {
  print("%*s |----+----|----+----|----+----|----+----|----+----|----+----|----+----|----+----|----+----|----+----"
        "|----+----|----+----|----+----\n",
        name_width, "");
}

}  // namespace

void print_regex_help_page() {
  // An escaped backslash or quote takes two characters here but prints as one, so rows holding
  // them look too wide in the source. Align the table by its printed width.
  static const char* const syntax_lines[] = {
      "\n",
      "  Regex\n",
      "\n",
      "   -----------+--------------------------------------------------------+--------------------------------------\n",
      "  |     Regex | Description                                            | Example                              |\n",
      "  |-----------+--------------------------------------------------------+--------------------------------------|\n",
      "  |         c | Any non special character c matches itself             | k matches k                          |\n",
      "  |         . | matches any single character except \\r \\n and \\0       | . matches a, B, c, x, ...            |\n",
      "  |         ^ | matches the start of a line                            | ^a matches lines that start with a   |\n",
      "  |         $ | matches the end of a line                              | z$ matches lines that end in z       |\n",
      "  |  \\n \\r \\t | matches \\n newline, \\r carriage return and \\t tab      | \\n matches \\n                        |\n",
      "  |        \\\\ | matches \\                                              | \\\\ matches \\\\                        |\n",
      "  |        \\s | matches special character s                            | \\. matches .                         |\n",
      "  |      \\xHH | matches hex character HH                               | \\x20 matches space                   |\n",
      "  |  [xyz0-9] | matches characters and ranges in between [...]         | gr[ae]y[0-9] matches gray7 and grey9 |\n",
      "  | [^xyz0-9] | matches not (characters and ranges) in between [^...]  | [^A-Z] matches not uppercase         |\n",
      "  | [:class:] | matches a standard class of characters (see below)     | [[:digit:]] matches a digit 0 to 9   |\n",
      "  |        a* | matches 0 or more a's                                  | a* matches \"\", a, aa, aaa...         |\n",
      "  |        a+ | matches 1 or more a's                                  | a+ matches a, aa, aaa...             |\n",
      "  |        a? | matches 0 or 1 a's                                     | ab?c matches ac, abc, but not abbc   |\n",
      "  |       a|b | matches a or b, almost always used with (a|b)          | gr(ay|ey) matches gray and grey      |\n",
      "  |       ( ) | delimits a sub-expression that you can apply * + ? to  | (ab)+ matches ab, abab, ababab, ...  |\n",
      "   -----------+--------------------------------------------------------+--------------------------------------\n",
      "\n",
      "  Regex Classes\n",
      "\n",
      "  Regexes class names only occur inside [ ... ] and are specified as [:class:]\n",
      "  (so they look like [[:class:]] in a regex)\n",
      "\n",
      "  Class Names.  A '.' in the table means does NOT match:\n",
      "\n"};
  for (const char* line : syntax_lines) print_text(line);

  print_rule();
  // The three digit rows are read downwards: 0, 6, 5 stand above the A, whose code is 65. They
  // number columns 0 to 128, and the last column spells ALL.
  print("%*s 000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000011111"
        "111111111111111111111111A\n",
        name_width, "");
  print("%*s 000000000011111111112222222222333333333344444444445555555555666666666677777777778888888888999999999900000"
        "000001111111111222222222L\n",
        name_width, "");
  print("%*s 012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
        "567890123456789012345678L\n",
        name_width, "");
  print_rule();
  // S marks the space at column 32, and dots fill the codes without a printable character. The %%
  // prints as one %, which keeps every later character in its column.
  print("%*s ................................S!\"#$%%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefg"
        "hijklmnopqrstuvwxyz{|}~...\n",
        name_width, "");
  // Copying 256 characters requires a map of at least that length but no terminator in it. The
  // precision then cuts the row to the 130 columns of the headings.
  for (const regex_class& c : regex_classes)
    print("%*s %.130s\n", name_width, c.name, std::string(c.map, 256).c_str());
  print_rule();
  print_text("\n");
}
