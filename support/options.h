// The option settings: one counter per option letter, counted on each appearance, plus the
// sub-letter counters of -C and -U and the value texts of -o, -m and -M. Filled by the driver's
// option scanner before any work starts. Read afterwards by the entry, the interpreter and the
// regex and lexer test modes; a compile run takes its options as a value (compile_options).
#pragma once

#include <string>

struct option_settings {
  int letter[128] = {};  // indexed by the option letter ('t', 'T', '?', ...)
  int Cx = 0, Cp = 0, Ct = 0;  // -C sub-letters; -CM sets Ct to 13
  int Ux = 0, Us = 0, Ui = 0;  // -U sub-letters
  std::string o_value, m_value, M_value;  // first value given; empty when not given

  int operator[](char c) const { return letter[static_cast<unsigned char>(c) & 127]; }
  int& operator[](char c) { return letter[static_cast<unsigned char>(c) & 127]; }
};

extern option_settings opt;

// The highest scanner trace level; -K and -CM set their counters to it.
inline constexpr int max_trace_level = 13;
