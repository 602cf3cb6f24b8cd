// Counts the values of a JSON file with the embedded parser: "values N" on standard output.
#include <cstdio>

#include "json_count_parser.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  json_count::parser p;
  json_count::parse_result r = p.parse_file(argv[1]);
  if (!r) {
    std::fprintf(stderr, "%s\n", r.error->message.c_str());
    return 1;
  }
  std::printf("values %ld\n", *r.value);
  return 0;
}
