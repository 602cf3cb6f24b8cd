// One line of plain text in place of C++ code.
keep me
