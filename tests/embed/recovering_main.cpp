// Parses that recover from syntax errors: the values of what recovery pops and of the
// discarded tokens go exactly once (the live count is 0 after every parse), the error
// productions run with the error token's value, and the result is the first error's code with
// the count of errors.
#include <cstdio>
#include <string>

#include "recovering_parser.h"

static int failures = 0;

static void check(bool ok, const char* what, const std::string& input) {
  if (ok) return;
  std::printf("FAIL %s: %s\n", what, input.substr(0, 60).c_str());
  ++failures;
}

int main() {
  struct sample {
    std::string input;
    int code;         // 0 accepted, else the first error's code
    int recovered;    // error productions reduced
    std::string message;
  };
  const std::string deep = std::string(3000, '(') + "a b ) ;";
  const sample samples[] = {
      {"a b c", 0, 0, ""},
      {"a ) ; b ) ; c", -2, 2, "Error: 1 syntax error\n"},
      {"a ; b ; ; c d", -2, 2, ""},
      {"a ( b ( c ) ; d", -2, 1, "Error: end of input while recovering from a syntax error\n"},
      {"a ( b $ ; c", -1, 0, "Error: end of input while recovering from a syntax error\n"},
      {"a ( b c", -2, 0, "Error: end of input while recovering from a syntax error\n"},
      {"( a ( b ) ) ) x y ; z", -2, 1, "Error: end of input while recovering from a syntax error\n"},
      {deep, -2, 0, "Error: end of input while recovering from a syntax error\n"},
  };

  recovering::parser p;
  for (const sample& s : samples) {
    recovered = 0;
    {
      recovering::parse_result r = p.parse(s.input);
      if (s.code == 0) {
        check(bool(r), "accepted", s.input);
      } else {
        check(!r && r.error && r.error->code == s.code, "code", s.input);
        if (r.error && !s.message.empty()) check(r.error->message == s.message, "message", s.input);
      }
      check(recovered == s.recovered, "error productions", s.input);
    }
    check(counted::live == 0, "no value left after the parse", s.input);
  }
  check(counted::live == 0, "no value left after the parser", "");
  std::printf("%s\n", failures ? "failed" : "ok");
  return failures ? 1 : 0;
}
