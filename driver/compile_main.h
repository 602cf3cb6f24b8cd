// Compile mode: the compile-mode options, their checks, and the call of a compile driver.
#pragma once

#include "driver/long_options.h"

int compile_main(int argc, char** argv, const long_option_settings& long_options);
