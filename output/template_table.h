// The table of internal templates: name, the output extension it serves, whether it is that
// extension's default, and its one-line description. Order is fixed; -d lists it as it stands.
#pragma once

#include <vector>

struct internal_template_entry {
  const char* name;
  const char* extension;
  bool is_default;
  const char* description;
};

const std::vector<internal_template_entry>& internal_templates();

// The -d listing of the internal templates.
void print_internal_template_list();
