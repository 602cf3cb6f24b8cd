// Shared harness of the fuzz targets: each target turns its input into files and command-line
// words and runs the program's entry point on them, as a user would run kelp, inside a private
// working directory. Standard output is meant to be closed (fuzz/run passes -close_fd_mask=1).
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The entry point's own state is reset before each run: the option counters accumulate.
void fuzz_reset_process_state();

// Runs kelp with the words (the program path is added in front); returns the exit status.
int fuzz_run_kelp(const std::vector<std::string>& words);

// Writes data to name (in the working directory), replacing it.
void fuzz_write_file(const std::string& name, const std::string& data);
void fuzz_write_file(const std::string& name, const std::uint8_t* data, std::size_t size);

// The compile options that a target's first byte chooses: bit 0 -c, 2 -l, 3 -k, 4 -y.
void fuzz_add_compile_options(std::vector<std::string>& words, int flags);

// Splits text at line feeds; the last piece is kept even when empty.
std::vector<std::string> fuzz_lines(const std::string& text);

// A command-line word never starts with '-' here: a mode would read it as options and may end
// the process. Such words are dropped or get a leading character by the caller's choice.
bool fuzz_is_option_like(const std::string& word);
