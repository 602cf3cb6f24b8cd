# The sources that the C++ parser programs carry as text, in dependency order, paths relative to
# the project root. The vogue and sienna templates hold two placeholder lines that the embedding
# step replaces: @KELP_RUNTIME_DECLARATIONS@ by the headers, @KELP_RUNTIME_DEFINITIONS@ by the
# sources, each file without its project #include lines and #pragma once. These are the very
# files kelp compiles for itself, so a generated parser and the interpreter run the same code.
# Keep every file here self-contained: the standard library and the files listed before it.
set(KELP_RUNTIME_DECLARATION_FILES
  support/platform.h
  support/text.h
  support/app.h
  support/options.h
  support/option_scanner.h
  support/diagnostics.h
  support/timer.h
  support/common_help.h
  grammar/char_names.h
  driver/descape.h
  driver/help_texts.h
  runtime/parser_tables.h
  runtime/token_info.h
  runtime/parser.h)
set(KELP_RUNTIME_DEFINITION_FILES
  support/platform.cpp
  support/text.cpp
  support/options.cpp
  support/option_scanner.cpp
  support/diagnostics.cpp
  support/timer.cpp
  support/common_help.cpp
  grammar/char_names.cpp
  driver/descape.cpp
  driver/help_texts.cpp
  runtime/parser.cpp
  runtime/scanner.cpp
  runtime/parse_loop.cpp
  runtime/recovery.cpp
  runtime/terminal_stack.cpp)
