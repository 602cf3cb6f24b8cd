// Parser objects that do not disturb each other: a calculator object working inside the parse of
// another grammar's object, two calculators taking turns on the lines of two inputs, and
// threads each parsing with an object of its own.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "calc_parser.h"
#include "cells_parser.h"

double cell_value(const std::string& cell) {
  calc::parser inner;
  calc::parse_result r = inner.parse(std::string_view(cell).substr(1, cell.size() - 2));
  return r ? *r.value : std::nan("");
}

static std::vector<std::string> expressions(int seed, int count) {
  std::vector<std::string> out;
  unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1u;
  auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < count; ++i) {
    std::string e = std::to_string(next() % 100);
    for (unsigned k = next() % 6; k > 0; --k) {
      e += "+-*"[next() % 3];
      e += next() % 4 == 0 ? "(" + std::to_string(next() % 9) + "-" + std::to_string(next() % 9) + ")"
                           : std::to_string(next() % 50);
    }
    out.push_back(e);
  }
  return out;
}

static double evaluate(const std::string& e) {
  calc::parser p;
  calc::parse_result r = p.parse(e);
  return r ? *r.value : std::nan("");
}

int main() {
  int failures = 0;
  // Interleaved inside one parse.
  {
    cells::parser outer;
    cells::parse_result r = outer.parse("[1+2] [3*4] [(5-6)*7]");
    if (!r || *r.value != 8) {
      std::printf("FAIL cells\n");
      ++failures;
    }
  }
  // Two objects taking turns, one on a stream of lines and one on texts, against fresh objects.
  {
    const std::vector<std::string> a = expressions(1, 300), b = expressions(2, 300);
    calc::parser p, q;
    std::stringstream lines;
    for (std::size_t i = 0; i < a.size(); ++i) {
      std::istringstream one(a[i]);
      calc::parse_result ra = p.parse(one);
      calc::parse_result rb = q.parse(b[i] + (i % 7 == 0 ? " +" : ""));
      if (!ra || *ra.value != evaluate(a[i])) {
        std::printf("FAIL turn a %s\n", a[i].c_str());
        ++failures;
      }
      if (i % 7 == 0 ? (rb || rb.error->code != -2) : (!rb || *rb.value != evaluate(b[i]))) {
        std::printf("FAIL turn b %s\n", b[i].c_str());
        ++failures;
      }
    }
  }
  // Threads, an object each.
  {
    const int threads = 4;
    std::vector<std::vector<std::string>> inputs;
    std::vector<std::vector<double>> results(threads);
    for (int t = 0; t < threads; ++t) inputs.push_back(expressions(10 + t, 400));
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
      running.emplace_back([&, t] {
        calc::parser p;
        for (const std::string& e : inputs[static_cast<std::size_t>(t)]) {
          calc::parse_result r = p.parse(e);
          results[static_cast<std::size_t>(t)].push_back(r ? *r.value : std::nan(""));
        }
      });
    for (std::thread& t : running) t.join();
    for (int t = 0; t < threads; ++t)
      for (std::size_t i = 0; i < inputs[static_cast<std::size_t>(t)].size(); ++i)
        if (results[static_cast<std::size_t>(t)][i] != evaluate(inputs[static_cast<std::size_t>(t)][i])) {
          std::printf("FAIL thread %d %s\n", t, inputs[static_cast<std::size_t>(t)][i].c_str());
          ++failures;
        }
  }
  std::printf("%s\n", failures ? "failed" : "ok");
  return failures ? 1 : 0;
}
