// Compile mode: the compile-mode options, their checks, and the call of a compile driver.
#pragma once

int compile_main(int argc, char** argv);
