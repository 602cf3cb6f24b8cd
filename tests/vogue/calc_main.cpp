// The typed calculator of examples/calc_embed through the vogue template, in a main of its own:
// one expression a line from standard input, its value or "error" a line. With the argument
// keep the value stack is not cleared between the parses: each parse takes only what it pushed.
#define main calc_program_main
#include "calc.cpp"
#undef main

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  const bool keep = argc > 1 && std::string(argv[1]) == "keep";
  const parser_tables tables = compiled_tables();
  std::ostringstream messages;
  parser p(messages, default_semantics, nullptr, &tables);
  for (std::string line; std::getline(std::cin, line);) {
    if (!keep) kelp_values.clear();
    const std::size_t before = kelp_values.size();
    std::istringstream in(line);
    p.set_input_stream(in);
    if (p.parse() == 0 && kelp_values.size() == before + 1)
      std::printf("%.17g\n", kelp_values.back());
    else
      std::printf("error\n");
  }
  return 0;
}
