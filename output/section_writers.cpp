// The one list of section writers. A new output form is a template_commands class constructed
// from a section_input, added here with one line; the engine needs nothing else.
#include "output/section_writers.h"

#include "output/cpp_emitter.h"

std::vector<std::unique_ptr<template_commands>> make_section_writers(const section_input& input) {
  std::vector<std::unique_ptr<template_commands>> writers;
  writers.push_back(std::make_unique<cpp_emitter>(input));
  return writers;
}
