// kelp's output files, replaced whole or not at all, and the names that the compile run derives
// from the grammar file's path. Parser programs carry none of this.
//
// A regular output file (new or existing) is written under a staged name of its own in the
// file's directory, NAME.kelp-partial.PID.XXXXXX (mkstemp), and takes the output's name only
// when committed: a run that fails, is interrupted or races another run never leaves a cut or
// mixed file under the output's name; of two runs into one output the last rename wins whole.
// The staged file gets the permission bits of the file it replaces (and its owner and group,
// where the process may set them), or those a newly created file would get.
//
// What the output name stands for decides how it is written:
//   - a symbolic link is followed: its final target is staged beside it and replaced, and the
//     link stays (a link into /proc or /dev/fd, such as /dev/stdout, counts as not regular);
//   - a file that is not regular (a device, a FIFO, a socket) is written straight through,
//     since it can't be replaced; a directory is refused ("Is a directory");
//   - an existing file that the user may not write is refused ("Permission denied"), as cp
//     would refuse it, even where its directory would let a rename replace it.
// Staged files of runs that were killed (their process is gone) are removed when the next run
// stages the same output.
#pragma once

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class staged_output_file {
 public:
  // On failure good() is false and fileerror() holds "can't open NAME (reason)".
  explicit staged_output_file(const std::string& name);
  ~staged_output_file();  // uncommitted, the staged file goes away
  staged_output_file(const staged_output_file&) = delete;
  staged_output_file& operator=(const staged_output_file&) = delete;

  bool good() const { return open_; }
  std::ostream& stream() { return out_; }
  const std::string& name() const { return name_; }

  // Closes the file; false (fileerror() "can't write NAME (reason)") when a write failed.
  bool finish();
  // Moves the finished staged file onto its output (nothing to do for one written straight
  // through); false with fileerror() set when the rename failed.
  bool publish();
  // finish, then publish, with interrupts held back while the name changes.
  bool commit();

 private:
  void discard();

  std::string name_;    // as given
  std::string target_;  // the file that is replaced (the name, or a symbolic link's target)
  std::string staged_;  // the staged file; empty when written straight through
  std::ofstream out_;
  int slot_ = -1;  // the signal handler's record of staged_
  bool open_ = false, finished_ = false, published_ = false;
};

// The outputs of one run that replace their files together (a Java source and its data files):
// every file is written and closed first, then all are renamed, with interrupts held back; a
// failure before the renames removes every staged file and leaves all the old files as they were.
class staged_output_set {
 public:
  // The file to write; check good() (fileerror() holds the reason).
  staged_output_file& add(const std::string& name);
  // false with fileerror() set when a file could not be written or renamed.
  bool commit();

 private:
  std::vector<std::unique_ptr<staged_output_file>> files_;
};

// Removes the staged files of the outputs being written. Only async-signal-safe calls: the
// signal handler uses it.
void remove_staged_output_now();

// Path up to its last / or \ (exclusive), "." when there is none.
std::string dirname(const std::string& path);
// Part after the last /, \ or :, without its last dot and what follows.
std::string basename_without_extension(const std::string& path);
