// The program's entry: signal handlers, the command-line text, the first pass over the
// upper-case options, mode dispatch, and the end-of-run report of an escaped exception.
#pragma once

#include <string>

int kelp_main(int argc, char** argv);

// The whole command line as typed: arguments joined by blanks, those holding a blank quoted.
const std::string& command_line_text();

// "kelp: Version: ..." as -V prints it.
void print_version_line();
// The build date and time, "Jun 25 2021 at 02:19:21".
std::string build_stamp();

// Exit status after an exception escaped a mode: a failure, distinct from the option error (1)
// and the template-without-output status (2).
constexpr int exception_status = 3;
// Exit status after an interrupt: the shell's convention for signal 2.
constexpr int interrupt_status = 130;
