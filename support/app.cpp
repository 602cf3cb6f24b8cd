#include "support/app.h"

#include "support/text.h"

appinfo app = {"kelp", "4.56.2.81", "kelp developers", "2026"};

void set_program_name(const std::string& name) {
  static char buffer[32];
  const std::size_t length = name.copy(buffer, sizeof buffer - 1);
  buffer[length] = '\0';
  app.name = buffer;
}

void print_named_lines(std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    std::string text = line;
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 1))
      text.replace(at, 2, app.name);
    print_text(text);
  }
}
