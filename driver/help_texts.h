// The help pages of the driver: the compile-mode usage in its three forms and the descape
// help. Their texts live in help_texts.cpp only.
#pragma once

// level 0: the short usage; 1: the full help; 2 or more: with the experimental section.
void print_compile_usage(int level);
// The descape help of -DD; with_long_names (-DDD) adds the long-name tables.
void print_descape_help(bool with_long_names);
