// kelp's program identity beside the shared appinfo record of support/app.h.
#pragma once

#include <string>

#include "support/app.h"

// Renames the program for all later messages (at most 31 characters kept), as a loaded
// parser's APP_NAME does.
void set_program_name(const std::string& name);
