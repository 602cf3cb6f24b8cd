// The counted values of tests/embed/counted.bnf through the vogue template: after each parse,
// accepted or failed midway (also by an exception or a code segment's stop), clearing the
// value stack leaves no value alive; under the address sanitizer nothing leaks and nothing is
// destroyed twice.
#define main counted_program_main
#include "counted.cpp"
#undef main

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

static int failures = 0;

static void check(bool ok, const char* what, const std::string& input) {
  if (ok) return;
  std::printf("FAIL %s: %s\n", what, input.substr(0, 60).c_str());
  ++failures;
}

int main() {
  struct sample {
    std::string input;
    long value;  // when accepted
    int code;    // 0 accepted, else the parse result
  };
  const std::string deep = std::string(5000, '(') + "a";
  const sample samples[] = {
      {"a b c", 3, 0},         {"a (b c) (d (e f))", 6, 0}, {"a (b c", 0, -2},
      {"a b\n(c ! d)", 0, 5},  {"a b $ c", 0, -1},          {"", 0, -2},
      {deep, 0, -2},           {deep + std::string(5000, ')'), 1, 0},
  };
  const parser_tables tables = compiled_tables();
  std::ostringstream messages;
  parser p(messages, default_semantics, nullptr, &tables);
  for (const sample& s : samples) {
    std::istringstream in(s.input);
    p.set_input_stream(in);
    const int code = p.parse();
    check(code == s.code, "result", s.input);
    if (s.code == 0) {
      check(kelp_values.size() == 1 && kelp_values.back().get() == s.value, "value", s.input);
      check(counted::live == 1, "one value left", s.input);
    }
    if (s.code == 5) check(p.error == "stopped by the grammar", "semantic message", s.input);
    kelp_values.clear();
    check(counted::live == 0, "no value alive after clearing", s.input);
  }
  {
    // A code segment that throws: the values stay on the stack, and go with it once.
    std::istringstream in("a (b c ? d)");
    p.set_input_stream(in);
    bool thrown = false;
    try {
      (void)p.parse();
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    check(thrown, "exception", "a (b c ? d)");
    check(counted::live > 0, "values of the abandoned parse kept", "a (b c ? d)");
    kelp_values.clear();
    check(counted::live == 0, "no value alive after an exception", "a (b c ? d)");
  }
  std::printf("%s\n", failures ? "failed" : "ok");
  return failures ? 1 : 0;
}
