// The internal template texts as the build embeds them from output/templates/*.tmpl: one entry
// per file, named after the file without its extension, bytes as they stand in the file.
#pragma once

#include <cstddef>

struct embedded_template {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

extern const embedded_template embedded_templates[];
extern const std::size_t embedded_template_count;
