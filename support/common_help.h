// The option lines that the help text of every mode shares.
#pragma once

void print_common_option_lines();
