// The one table of internal templates: name, the output extension it serves, whether it is that
// extension's default, its one-line description and the other name -M takes for it. Order is
// fixed; -d lists it as it stands. Every row has an embedded text of its name (the build embeds
// output/templates/NAME.tmpl), and the names here are the only ones -M knows.
#pragma once

#include <vector>

struct internal_template_entry {
  const char* name;
  const char* extension;
  bool is_default;
  const char* description;
  const char* alias;  // null for none
};

const std::vector<internal_template_entry>& internal_templates();

// The -d listing of the internal templates.
void print_internal_template_list();
