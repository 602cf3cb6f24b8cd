# The sources that the C++ parser programs carry as text, in dependency order, paths relative to
# the project root. The vogue and sienna templates hold two placeholder lines that the embedding
# step replaces: @KELP_RUNTIME_DECLARATIONS@ by the headers, @KELP_RUNTIME_DEFINITIONS@ by the
# sources (less KELP_RUNTIME_LIBRARY_ONLY_FILES below), each file without its project #include lines and #pragma once.
# They are exactly the two bottom libraries of kelp, support/ and runtime/: the build makes those
# libraries from these lists and stops when a source of either folder is missing here, so that a
# generated parser and the interpreter run the same code and a parser carries nothing else.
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
  runtime/char_names.h
  runtime/descape.h
  runtime/token_display.h
  runtime/parser_tables.h
  runtime/token_info.h
  runtime/engine.h
  runtime/engine_scan.h
  runtime/engine_loop.h
  runtime/engine_texts.h
  runtime/engine_stream.h
  runtime/engine_build.h
  runtime/parser.h)
set(KELP_RUNTIME_DEFINITION_FILES
  support/platform.cpp
  support/text.cpp
  support/options.cpp
  support/option_scanner.cpp
  support/diagnostics.cpp
  support/timer.cpp
  support/common_help.cpp
  runtime/char_names.cpp
  runtime/descape.cpp
  runtime/engine_build.cpp
  runtime/parser.cpp
  runtime/scanner.cpp
  runtime/scan_loop.cpp
  runtime/parse_loop.cpp
  runtime/recovery.cpp
  runtime/terminal_stack.cpp)
# Sources of the two libraries that the programs leave out: the engine's table builder (a program
# gets its engine tables prepared by kelp, or has no engine).
set(KELP_RUNTIME_LIBRARY_ONLY_FILES
  runtime/engine_build.cpp)
# The part of the runtime that a parser needs, for the embeddable template: the parser with its
# tables, scanner and stacks, nothing of the program around it (no options, help texts, timer or
# diagnostics). The template holds @KELP_EMBED_RUNTIME_INCLUDES@ where the standard headers of
# these files go and @KELP_EMBED_RUNTIME@ where their text goes (all #include lines and #pragma
# once removed), so that the text can stand inside a namespace.
set(KELP_EMBED_RUNTIME_FILES
  runtime/token_display.h
  runtime/engine.h
  runtime/engine_scan.h
  runtime/engine_loop.h
  runtime/engine_texts.h
  runtime/engine_stream.h)
