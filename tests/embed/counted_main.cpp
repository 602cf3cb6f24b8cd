// Parses that succeed and parses that fail midway; after each the live count of values is 0.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "counted_parser.h"

static int failures = 0;

static void check(bool ok, const char* what, const std::string& input) {
  if (ok) return;
  std::printf("FAIL %s: %s\n", what, input.substr(0, 60).c_str());
  ++failures;
}

int main() {
  struct sample {
    std::string input;
    long value;       // when accepted
    int code;         // 0 accepted, else the error code
    int line, column; // of the error
  };
  const std::string deep = std::string(5000, '(') + "a";
  const sample samples[] = {
      {"a b c", 3, 0, 0, 0},
      {"a (b c) (d (e f))", 6, 0, 0, 0},
      {"a (b c", 0, -2, 1, 7},
      {"a b\n(c ! d)", 0, 5, 2, 4},
      {"a b $ c", 0, -1, 1, 5},
      {"", 0, -2, 1, 1},
      {deep, 0, -2, 1, 5002},
      {deep + std::string(5000, ')'), 1, 0, 0, 0},
  };
  {
    long_parser::parser p;
    for (const sample& s : samples) {
      {
        long_parser::parse_result r = p.parse(s.input);
        if (s.code == 0) {
          check(r && r.value->get() == s.value, "value", s.input);
        } else {
          check(!r && r.error && r.error->code == s.code, "code", s.input);
          if (r.error) {
            check(r.error->line == s.line && r.error->column == s.column, "position", s.input);
            check(!r.error->message.empty(), "message", s.input);
            if (s.code == 5) check(r.error->message == "stopped by the grammar", "semantic message", s.input);
          }
        }
        if (r) check(counted::live == 1, "one value held by the result", s.input);
      }
      check(counted::live == 0, "no value left after the parse", s.input);
    }
  }
  {
    // A code segment that throws: the exception leaves parse, the values of the parse stay with
    // the object until its next parse, which goes on as usual.
    long_parser::parser p;
    bool thrown = false;
    try {
      long_parser::parse_result r = p.parse("a (b c ? d)");
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    check(thrown, "exception", "a (b c ? d)");
    {
      long_parser::parse_result r = p.parse("a b");
      check(r && r.value->get() == 2, "value after an exception", "a b");
    }
    check(counted::live == 0, "no value left after the parse after an exception", "a b");
  }
  check(counted::live == 0, "no value left after the parser", "");
  std::printf("%s\n", failures ? "failed" : "ok");
  return failures ? 1 : 0;
}
