// The help pages of the driver: the compile-mode usage in its three forms. Its texts live in
// help_texts.cpp only; the descape help, which parser programs print too, is runtime/descape.h's.
#pragma once

// level 0: the short usage; 1: the full help; 2 or more: with the experimental section.
void print_compile_usage(int level);
