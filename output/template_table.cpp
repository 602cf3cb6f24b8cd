/*
 * Keeps the built-in template rows in one constant table and prints them as an aligned listing.
 * The printing routine reads the rows through the accessor, so a row added to the table appears in
 * the listing with no other edit here.
 */
#include "output/template_table.h"

#include "support/text.h"

const std::vector<internal_template_entry>& internal_templates() {
  // Built on the first call and kept until program exit, so callers may hold on to the reference.
  static const std::vector<internal_template_entry> table = {
      {"classic", "cpp", false, "Older C++ template with no real redeeming features.", nullptr},
      {"sienna", "cpp", false, "C++ template generated around kelp 4.03.  Still good.", nullptr},
      {"vogue", "cpp", true, "C++ template generated from the kelp source code.", nullptr},
      {"jive", "java", false, "Simple Java template for tiny grammars.", nullptr},
      {"juke", "java", true, "Java template with parser tables in *.joos.dat files.", nullptr},
      {"cup", "cup", true, "Convert to CUP parser format.  Not perfect.", "copper"},
      {"graphviz", "gv", true, "Graphviz format for visualizing pushdown automata.", "gv"},
      {"embed", "h", false, "C++ parser class to embed in a program, with typed values.", nullptr},
  };
  return table;
}

void print_internal_template_list() {
  print_text("\n");
  print_text("Name       Ext   Default  Description\n");
  print_text("---------  ----  -------  ----------------------------------------------------------------\n");
  for (const internal_template_entry& row : internal_templates())
    print("%-9s  %-4s  %-7s  %s\n", row.name, row.extension, row.is_default ? "Yes" : "No", row.description);
  // This row is not in the table, so code walking the entries does not meet a template named
  // "default".
  print("%-9s  %-4s  %-7s  %s\n", "default", "*", "*", "Matches a default template above by output file extension.");
  print_text("\n");
}
