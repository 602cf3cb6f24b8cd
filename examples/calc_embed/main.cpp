// calc: evaluates one expression a line, from the arguments or else from standard input.
#include <cstdio>
#include <iostream>
#include <string>

#include "calc_parser.h"

static void evaluate(calc::parser& p, const std::string& line) {
  if (calc::parse_result r = p.parse(line))
    std::printf("%.17g\n", *r.value);
  else
    std::printf("error %d:%d at \"%s\"\n", r.error->line, r.error->column, r.error->text.c_str());
}

int main(int argc, char** argv) {
  calc::parser p;
  for (int i = 1; i < argc; ++i) evaluate(p, argv[i]);
  if (argc > 1) return 0;
  for (std::string line; std::getline(std::cin, line);) evaluate(p, line);
  return 0;
}
