// kelp's own identity; a parser program defines its app from the names of its grammar.
#include "driver/app.h"

appinfo app = {"kelp", "4.56.2.81", "kelp developers", "2026"};

void set_program_name(const std::string& name) {
  static char buffer[32];
  const std::size_t length = name.copy(buffer, sizeof buffer - 1);
  buffer[length] = '\0';
  app.name = buffer;
}
