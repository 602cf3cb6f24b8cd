// Staged outputs: the name of each staged file is kept in a fixed slot, so that the signal
// handler can remove it with async-signal-safe calls alone; the renames of a commit run with
// the handled signals blocked, so that an interrupt falls before or after them, never between.
#include "output/output_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/text.h"

namespace {

// ---- the signal handler's view of the staged files

constexpr int slot_count = 64;
constexpr std::size_t slot_size = 4096;
char slot_path[slot_count][slot_size];
volatile std::sig_atomic_t slot_used[slot_count];

int take_slot(const std::string& path) {
  if (path.size() >= slot_size) return -1;  // the next run into the output removes it instead
  for (int i = 0; i < slot_count; ++i) {
    if (slot_used[i]) continue;
    std::memcpy(slot_path[i], path.c_str(), path.size() + 1);
    slot_used[i] = 1;
    return i;
  }
  return -1;
}

void free_slot(int& slot) {
  if (slot >= 0) slot_used[slot] = 0;
  slot = -1;
}

// The signals the entry point handles as an interrupt, held back while outputs change names.
class signals_held {
 public:
  signals_held() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~signals_held() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;

 private:
  sigset_t saved_;
};

// ---- errors

std::string reason(int code) {
  const char* text = code != 0 ? std::strerror(code) : nullptr;
  return text ? text : "(unknown error code)";
}

// ---- paths

std::string directory_of(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return path.substr(0, cut);
}

std::string file_part(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool is_process_link(const std::string& path) {
  return path.compare(0, 6, "/proc/") == 0 || path.compare(0, 8, "/dev/fd/") == 0;
}

// Follows the symbolic links of path to the file they end at (which need not exist). Sets
// through_process_link when a link leads into /proc or /dev/fd, whose names stand for open
// files rather than for directory entries. False with errno set on a loop or a read failure.
bool final_target(const std::string& path, std::string& target, bool& through_process_link) {
  target = path;
  through_process_link = false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
    const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size() - 1);
    if (length < 0) return false;
    const std::string link(buffer.data(), static_cast<std::size_t>(length));
    target = !link.empty() && link[0] == '/' ? link : directory_of(target) + "/" + link;
    if (is_process_link(target)) {
      through_process_link = true;
      return true;
    }
  }
  errno = ELOOP;
  return false;
}

// ---- staged names: FILE.kelp-partial.PID.XXXXXX

const char* const staged_mark = ".kelp-partial.";
constexpr std::size_t longest_kept_name = 200;  // so that the staged name fits a directory entry

std::string staged_prefix(const std::string& target) {
  std::string file = file_part(target);
  if (file.size() > longest_kept_name) file.resize(longest_kept_name);
  return file + staged_mark;
}

// Removes the staged files of target whose process is gone (a run that was killed).
void remove_stale_staged_files(const std::string& target) {
  const std::string directory = directory_of(target);
  const std::string prefix = staged_prefix(target);
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    const char* rest = name + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(rest, &end, 10);
    if (errno != 0 || end == rest || pid <= 0 || *end != '.' || std::strlen(end + 1) != 6) continue;
    if (pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to know
    ::unlink((directory + "/" + name).c_str());
  }
  ::closedir(dir);
}

mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

void remove_staged_output_now() {
  for (int i = 0; i < slot_count; ++i)
    if (slot_used[i]) ::unlink(slot_path[i]);
}

staged_output_file::staged_output_file(const std::string& name) : name_(name) {
  const auto fail = [&](int code) {
    set_fileerror("can't open " + name_ + " (" + reason(code) + ")");
    discard();
  };
  bool process_link = false;
  if (!final_target(name_, target_, process_link)) { fail(errno); return; }

  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  if (process_link || (exists && !S_ISREG(info.st_mode))) {
    if (exists && S_ISDIR(info.st_mode)) { fail(EISDIR); return; }
    // Written straight through: a device, a FIFO or an open file of the process.
    // An open file of the process (such as /dev/stdout) is not cut short: it may hold the
    // run's messages.
    errno = 0;
    out_.open(name_, std::ios::out | std::ios::binary | (process_link ? std::ios::app : std::ios::trunc));
    if (!out_.is_open()) { fail(errno); return; }
    open_ = true;
    return;
  }
  if (exists && ::access(target_.c_str(), W_OK) != 0) { fail(errno); return; }

  remove_stale_staged_files(target_);
  std::string pattern = directory_of(target_) + "/" + staged_prefix(target_) + std::to_string(::getpid()) + ".XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  // The slot is taken before the file exists, so that no signal finds a file it does not know.
  {
    const signals_held held;
    const int fd = ::mkstemp(path.data());
    if (fd < 0) { fail(errno); return; }
    staged_.assign(path.data());
    slot_ = take_slot(staged_);
    if (exists) {
      if (info.st_uid != ::geteuid() || info.st_gid != ::getegid())
        if (::fchown(fd, info.st_uid, info.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
      ::fchmod(fd, info.st_mode & 0777);
    } else {
      ::fchmod(fd, creation_mode());
    }
    ::close(fd);
  }
  errno = 0;
  out_.open(staged_, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out_.is_open()) { fail(errno); return; }
  open_ = true;
}

staged_output_file::~staged_output_file() {
  if (!published_) discard();
}

void staged_output_file::discard() {
  if (out_.is_open()) out_.close();
  open_ = false;
  if (!staged_.empty()) {
    ::unlink(staged_.c_str());
    staged_.clear();
  }
  free_slot(slot_);
}

bool staged_output_file::finish() {
  if (finished_) return true;
  if (!open_) return false;
  errno = 0;
  out_.flush();
  const int flush_error = errno;
  out_.close();
  const int close_error = errno;
  if (out_.fail()) {
    set_fileerror("can't write " + name_ + " (" + reason(flush_error ? flush_error : close_error) + ")");
    return false;
  }
  finished_ = true;
  return true;
}

bool staged_output_file::publish() {
  if (!finished_) return false;
  if (published_) return true;
  if (!staged_.empty() && std::rename(staged_.c_str(), target_.c_str()) != 0) {
    set_fileerror("can't open " + name_ + " (" + reason(errno) + ")");
    return false;
  }
  staged_.clear();
  free_slot(slot_);
  published_ = true;
  return true;
}

bool staged_output_file::commit() {
  if (!finish()) return false;
  const signals_held held;
  return publish();
}

staged_output_file& staged_output_set::add(const std::string& name) {
  files_.push_back(std::make_unique<staged_output_file>(name));
  return *files_.back();
}

bool staged_output_set::commit() {
  for (const auto& file : files_)
    if (!file->finish()) return false;
  const signals_held held;
  for (const auto& file : files_)
    if (!file->publish()) return false;
  return true;
}

std::string dirname(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return ".";
  return path.substr(0, cut);
}

std::string basename_without_extension(const std::string& path) {
  std::string out;
  std::size_t dot = std::string::npos;
  for (const char c : path) {
    if (c == '/' || c == '\\' || c == ':') {
      out.clear();
      dot = std::string::npos;
      continue;
    }
    if (c == '.') dot = out.size();
    out += c;
  }
  if (dot != std::string::npos) out.resize(dot);
  return out;
}
