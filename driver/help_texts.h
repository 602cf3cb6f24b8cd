// The help pages of the driver: the compile-mode usage in its three forms, the option lines
// that every mode's help shares, and the descape help. Their texts live in help_texts.cpp only.
#pragma once

// level 0: the short usage; 1: the full help; 2 or more: with the experimental section.
void print_compile_usage(int level);
// The option lines shared by the help texts of every mode.
void print_common_option_lines();
// The descape help of -DD; with_long_names (-DDD) adds the long-name tables.
void print_descape_help(bool with_long_names);
