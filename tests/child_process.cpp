#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

struct pipe_ends {
  int read = -1;
  int write = -1;
};

pipe_ends make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  return {ends[0], ends[1]};
}

void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

int open_or_throw(const char* path, int flags) {
  const int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error(std::string("cannot open ") + path);
  }
  return fd;
}

int milliseconds_until(clock_type::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

exit_report decode(int wait_status) {
  exit_report report;
  report.finished = true;
  if (WIFEXITED(wait_status)) {
    report.exited = true;
    report.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    report.signal = WTERMSIG(wait_status);
  }
  return report;
}

// Copies fd above the three standard descriptors, so that placing one on its target cannot
// overwrite another that happens to sit there (when the test itself started without one).
int lift(int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

// Puts `fd` on `target` in the child, or closes `target` when fd is negative.
void place(int fd, int target) {
  if (fd < 0) {
    ::close(target);
  } else if (::dup2(fd, target) < 0) {
    ::_exit(126);
  }
}

}  // namespace

child_process::child_process(const launch_options& options) {
  // The test itself must survive writing to a program that has already gone.
  static_cast<void>(::signal(SIGPIPE, SIG_IGN));  // cannot fail for a valid signal

  int child_input = -1;
  switch (options.input) {
    case input_source::pipe: {
      const pipe_ends ends = make_pipe();
      child_input = ends.read;
      input_ = ends.write;
      break;
    }
    case input_source::directory:
      child_input = open_or_throw("/", O_RDONLY | O_DIRECTORY);
      break;
    case input_source::closed:
      break;
  }

  int child_output = -1;
  switch (options.output) {
    case output_sink::pipe: {
      const pipe_ends ends = make_pipe();
      child_output = ends.write;
      output_fd_ = ends.read;
      break;
    }
    case output_sink::full_device:
      child_output = open_or_throw("/dev/full", O_WRONLY);
      break;
    case output_sink::broken_pipe: {
      pipe_ends ends = make_pipe();
      close_fd(ends.read);  // nobody will ever read: every write fails
      child_output = ends.write;
      break;
    }
  }

  const pipe_ends error_ends = make_pipe();
  errors_fd_ = error_ends.read;
  const program_command command(options);

  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    const int input_fd = lift(child_input);
    const int output_fd = lift(child_output);
    const int errors_fd = lift(error_ends.write);
    place(input_fd, STDIN_FILENO);
    place(output_fd, STDOUT_FILENO);
    place(errors_fd, STDERR_FILENO);
    command.become_program(options.ignore_sigpipe);
  }
  if (child_input >= 0) {
    ::close(child_input);
  }
  if (child_output >= 0) {
    ::close(child_output);
  }
  ::close(error_ends.write);
  if (input_ >= 0) {
    ::fcntl(input_, F_SETFL, O_NONBLOCK);
  }
}

child_process::~child_process() {
  close_fd(input_);
  close_fd(output_fd_);
  close_fd(errors_fd_);
  if (!exit_.finished && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool child_process::pump_once(int timeout_ms) {
  std::vector<pollfd> fds;
  if (input_ >= 0 && !pending_input_.empty()) {
    fds.push_back({input_, POLLOUT, 0});
  }
  if (output_fd_ >= 0) {
    fds.push_back({output_fd_, POLLIN, 0});
  }
  if (errors_fd_ >= 0) {
    fds.push_back({errors_fd_, POLLIN, 0});
  }
  if (fds.empty()) {
    return false;
  }
  if (::poll(fds.data(), fds.size(), timeout_ms) < 0) {
    return errno == EINTR;
  }
  for (const pollfd& ready : fds) {
    if (ready.revents == 0) {
      continue;
    }
    if (ready.fd == input_) {
      const ssize_t written = ::write(input_, pending_input_.data(), pending_input_.size());
      if (written > 0) {
        pending_input_.erase(0, static_cast<std::size_t>(written));
      } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        pending_input_.clear();  // the program stopped reading; the rest is not wanted
        close_fd(input_);
      }
      continue;
    }
    char buffer[65536];
    const ssize_t got = ::read(ready.fd, buffer, sizeof buffer);
    std::string& sink = ready.fd == output_fd_ ? output_ : errors_;
    if (got > 0) {
      sink.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      close_fd(ready.fd == output_fd_ ? output_fd_ : errors_fd_);
    }
  }
  return true;
}

template <typename Done>
bool child_process::pump(clock_type::time_point deadline, Done done) {
  while (!done()) {
    if (clock_type::now() >= deadline || !pump_once(milliseconds_until(deadline))) {
      return done();
    }
  }
  return true;
}

void child_process::send(std::string_view bytes, std::chrono::milliseconds timeout) {
  pending_input_.append(bytes);
  pump(clock_type::now() + timeout, [this] { return pending_input_.empty(); });
}

void child_process::close_input() {
  pending_input_.clear();
  close_fd(input_);
}

bool child_process::wait_for_output(std::string_view text, std::chrono::milliseconds timeout) {
  return pump(clock_type::now() + timeout,
              [this, text] { return output_.find(text) != std::string::npos; });
}

bool child_process::stays_quiet(std::chrono::milliseconds quiet) {
  const std::size_t before = output_.size();
  pump(clock_type::now() + quiet, [this, before] { return output_.size() != before; });
  return output_.size() == before;
}

bool child_process::has_ended() {
  if (exit_.finished) {
    return true;
  }
  int wait_status = 0;
  if (::waitpid(pid_, &wait_status, WNOHANG) == pid_) {
    exit_ = decode(wait_status);
  }
  return exit_.finished;
}

exit_report child_process::wait_for_exit(std::chrono::milliseconds timeout) {
  const auto deadline = clock_type::now() + timeout;
  pump(deadline, [this] { return output_fd_ < 0 && errors_fd_ < 0; });
  while (!has_ended()) {
    if (clock_type::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      exit_ = exit_report{};
      exit_.finished = false;
      pid_ = -1;
      return exit_;
    }
    std::this_thread::sleep_for(2ms);
  }
  return exit_;
}

program_command::program_command(const launch_options& options) {
  const std::vector<std::string>& added = options.environment;
  // A build for another processor runs its programs through an emulator, given as its words
  // apart by |: they come first.
  const std::string_view emulator = HASHSPREAD_EMULATOR;
  // cppcheck-suppress unsignedLessThanZero ; a native build has no emulator: its size is 0
  for (std::size_t at = 0; at < emulator.size();) {
    const std::size_t end = std::min(emulator.find('|', at), emulator.size());
    words_.emplace_back(emulator.substr(at, end - at));
    at = end + 1;
  }
  // Under an emulator the entries are the emulated program's alone (qemu-user's -E), so that
  // the emulator itself does not, say, preload a library built for the target.
  const bool emulated = !words_.empty();
  if (emulated) {
    for (const std::string& entry : added) {
      words_.insert(words_.end(), {"-E", entry});
    }
  }
  words_.push_back(options.program);
  words_.insert(words_.end(), options.arguments.begin(), options.arguments.end());
  const auto replaced = [&added, emulated](std::string_view entry) {
    if (emulated) {
      return false;
    }
    const std::string_view name = entry.substr(0, entry.find('='));
    return std::any_of(added.begin(), added.end(), [name](std::string_view other) {
      return other.substr(0, other.find('=')) == name;
    });
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!replaced(*entry)) {
      environment_.emplace_back(*entry);
    }
  }
  if (!emulated) {
    environment_.insert(environment_.end(), added.begin(), added.end());
  }
  // execve takes char*, which only a string that is not const gives.
  // cppcheck-suppress constVariableReference
  for (std::string& word : words_) {
    arguments_.push_back(word.data());
  }
  arguments_.push_back(nullptr);
  // cppcheck-suppress constVariableReference
  for (std::string& variable : environment_) {
    variables_.push_back(variable.data());
  }
  variables_.push_back(nullptr);
}

void program_command::become_program(bool ignore_sigpipe) const {
  // None of these can fail for valid signals; nothing could be reported from here anyway.
  static_cast<void>(::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL));
  static_cast<void>(::signal(SIGINT, SIG_DFL));
  sigset_t none;
  sigemptyset(&none);
  // The test may have started threads before it forked, and sigprocmask is unspecified in a
  // process with threads: pthread_sigmask sets this thread's mask, which the program inherits.
  static_cast<void>(::pthread_sigmask(SIG_SETMASK, &none, nullptr));
  ::execve(arguments_.front(), arguments_.data(), variables_.data());
  ::_exit(127);
}

std::string with_platform_line_ends(std::string_view text) { return std::string(text); }
