// Descaping of command-line arguments (-D): a character written by name in square brackets,
// [HAT], [x5E], [a94], [o136] or [94], becomes that character.
#pragma once

#include <string>

// The code 0..255 that a name stands for, or -1.
int character_from_name(const std::string& name);
// The text with every bracket group that names a character replaced by the character.
std::string descape_named(const std::string& text);
// Descapes argv[1..argc) in place (a descaped argument is never longer than the original).
void descape_arguments(int argc, char** argv);
// The descape help of -DD; with_long_names (-DDD) adds the long-name tables.
void print_descape_help(bool with_long_names);
