// What a compile run does after its usual output for the conflict options: --explain prints
// an example for each conflict, --report writes the browsable HTML report of the automaton,
// --conflicts-fail turns a run that reported conflicts into status 1.
#pragma once

#include <string>

#include "automaton/automaton.h"
#include "driver/long_options.h"

// What the compile drivers return for a build that succeeded but had conflicts under
// --conflicts-fail: the process ends with status 1, and without the failure line.
constexpr int conflicts_failed = -1000;  // no stage returns it

// status is the compile's own; the result is the run's status.
int after_conflicts(automaton& a, const long_option_settings& features, const std::string& grammar_file, int status);
