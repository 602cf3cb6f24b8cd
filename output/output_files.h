// kelp's output files: staged writing of a generated file, and the names that the compile run
// derives from the grammar file's path. Parser programs carry none of this.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

// An output file written under a temporary name beside it and moved onto its own name by
// commit() only, so that a run which fails or is cut off never leaves a partial file (and an
// existing file stays as it was). Destroyed uncommitted, the temporary file goes away.
class staged_output_file {
 public:
  // On failure stream() is not good and fileerror() holds "can't open NAME (reason)".
  explicit staged_output_file(const std::string& name);
  ~staged_output_file();
  staged_output_file(const staged_output_file&) = delete;
  staged_output_file& operator=(const staged_output_file&) = delete;

  std::ostream& stream() { return out_; }
  // Closes and renames; false (with fileerror() set) when writing or renaming failed.
  bool commit();

 private:
  std::string name_, temporary_;
  std::ofstream out_;
  bool committed_ = false;
};

// Removes the temporary file of the staged output being written, if there is one. Only
// async-signal-safe calls: the interrupt handler uses it.
void remove_staged_output_now();

// Path up to its last / or \ (exclusive), "." when there is none.
std::string dirname(const std::string& path);
// Part after the last /, \ or :, without its last dot and what follows.
std::string basename_without_extension(const std::string& path);
