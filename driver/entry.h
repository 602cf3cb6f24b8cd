// The program's entry: signal handlers, the command-line text, the first pass over the
// upper-case options, mode dispatch, and the end-of-run report of an escaped exception.
#pragma once

int kelp_main(int argc, char** argv);
