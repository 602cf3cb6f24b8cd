// The regex test mode (-R): compiles the expressions given as arguments, prints the NFA, the
// DFA before and after compression, and with -m runs the DFA matcher on a string.
#pragma once

// 0 done (or usage printed), 1 an expression failed to compile, 2 no DFA.
int regex_test_main(int argc, char** argv);
