// The regular-expression help page of -RR: the syntax table and the chart of the named
// character classes, drawn from the class maps themselves.
#pragma once

void print_regex_help_page();
