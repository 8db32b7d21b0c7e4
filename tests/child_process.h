// Runs the program as its users do: a real process with its own standard input, output and
// error, and an exit status or a signal at the end. On Windows through its own API
// (child_process_windows.cpp), elsewhere through POSIX (child_process.cpp).
#pragma once

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Whether the platform has what a case needs: a device whose writes fail (/dev/full), a
// directory as standard input, signals such as SIGPIPE.
#ifdef _WIN32
inline constexpr bool platform_is_windows = true;
#else
inline constexpr bool platform_is_windows = false;
#endif

// `text` as a text-mode stream of this platform writes it: every line end as CR LF on Windows.
std::string with_platform_line_ends(std::string_view text);

enum class input_source : std::uint8_t { pipe, directory, closed };
enum class output_sink : std::uint8_t { pipe, full_device, broken_pipe };

struct launch_options {
  input_source input = input_source::pipe;
  output_sink output = output_sink::pipe;
  bool ignore_sigpipe = false;               // where there are signals
  std::vector<std::string> environment{};    // NAME=value entries added to the program's own
  std::string program = HASHSPREAD_PROGRAM;  // another program of the build, if not hashspread
  std::vector<std::string> arguments{};
};

struct exit_report {
  bool finished = false;  // false: still running at the deadline, and then killed
  bool exited = false;    // ended by exit, with `status`; otherwise by `signal`
  int status = -1;
  int signal = 0;
};

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

// How long a case waits for the program before it takes it for hung and ends it. Only a hang
// gets there: minutes, where a working program takes a fraction of a second even on a loaded
// builder, under qemu or under Wine, so that no case can fail because the machine is slow.
inline constexpr std::chrono::milliseconds hang_guard = std::chrono::minutes(10);

class child_process {
 public:
  explicit child_process(const launch_options& options = {});
  ~child_process();
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  // Writes every byte to standard input, reading the outputs meanwhile so that neither side
  // can block the other.
  void send(std::string_view bytes, std::chrono::milliseconds timeout = hang_guard);
  void close_input();

  // Reads standard output until it holds `text`; false if the deadline passed first.
  bool wait_for_output(std::string_view text, std::chrono::milliseconds timeout = hang_guard);
  // True if nothing more arrives on standard output within `quiet`.
  bool stays_quiet(std::chrono::milliseconds quiet);
  bool has_ended();

  // Reads both outputs to their end and reaps the process, killing it at the deadline.
  // Standard input is left as it is: call close_input first to send end of input.
  exit_report wait_for_exit(std::chrono::milliseconds timeout = hang_guard);

  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }

 private:
#ifdef _WIN32
  // The process, its pipes and the threads that read them, in child_process_windows.cpp.
  struct windows_process;
  std::unique_ptr<windows_process> process_;
  // Copies what the reading threads have gathered into output_ and errors_.
  void take_output();
#else
  // Moves bytes until `done` holds, every pipe has closed, or the deadline passes.
  template <typename Done>
  bool pump(std::chrono::steady_clock::time_point deadline, Done done);
  bool pump_once(int timeout_ms);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  int errors_fd_ = -1;
  std::string pending_input_;
#endif
  std::string output_;
  std::string errors_;
  exit_report exit_;
};

#ifndef _WIN32

// The command line and environment that start the program (hashspread unless the options
// name another), made before fork, since a child forked from a process with threads must not
// allocate. The environment is this process's own, with the NAME=value entries of
// options.environment in place of any of the same name.
class program_command {
 public:
  explicit program_command(const launch_options& options = {});
  program_command(const program_command&) = delete;
  program_command& operator=(const program_command&) = delete;

  // In a freshly forked child: replaces it with the program, with the signal actions a shell
  // gives a foreground job (SIGPIPE ignored only when asked) and no signal blocked.
  [[noreturn]] void become_program(bool ignore_sigpipe = false) const;

 private:
  std::vector<std::string> words_;
  std::vector<std::string> environment_;
  std::vector<char*> arguments_;
  std::vector<char*> variables_;
};

#endif

struct run_result {
  std::string output;
  std::string errors;
  exit_report exit;
};

// Starts the program, gives it `input` followed by end of input, and collects what it did.
inline run_result run_program(std::string_view input, const launch_options& options = {},
                              std::chrono::milliseconds timeout = hang_guard) {
  child_process child(options);
  child.send(input, timeout);
  child.close_input();
  const exit_report exit = child.wait_for_exit(timeout);
  return {child.output(), child.errors(), exit};
}
