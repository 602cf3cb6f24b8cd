// --lint: reads the grammar file once more, quietly and keeping the places of its parts, runs
// the checks of grammar/lint.h and prints their warnings as "FILE:LINE:COLUMN: warning: TEXT",
// in file order, before the compile itself begins. The compile run is not touched.
#pragma once

#include <string>

#include "driver/compile_options.h"

enum class lint_result { clean, warned, refused };

// refused: the legacy reader (-O) was asked for, whose format the checks do not follow; a
// message says so. A file that can't be opened is left to the compile to report.
lint_result lint_grammar_file(const std::string& grammar_file, const compile_options& options);
