// child_process on Windows: CreateProcess with pipes for the three standard handles, and one
// thread for each output pipe, so that neither side can block the other.
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "child_process.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct pipe_ends {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// Both ends inheritable at first; `ours` is then made private to this process.
pipe_ends make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  pipe_ends ends;
  if (CreatePipe(&ends.read, &ends.write, &inherit, 0) == 0) {
    throw std::runtime_error("CreatePipe failed");
  }
  SetHandleInformation(child_reads ? ends.write : ends.read, HANDLE_FLAG_INHERIT, 0);
  return ends;
}

void close_handle(HANDLE& handle) {
  if (handle != nullptr) {
    CloseHandle(handle);
    handle = nullptr;
  }
}

// One word of a command line as the C runtime splits it again: in quotes, with the backslashes
// before a quote and at the end doubled.
std::string quoted(const std::string& word) {
  std::string text = "\"";
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    text.push_back(c);
  }
  text.append(2 * backslashes, '\\');
  return text + '"';
}

// This process's environment with the NAME=value entries of `added` in place of any of the same
// name, as the block CreateProcess takes; empty when nothing is added.
std::string environment_block(const std::vector<std::string>& added) {
  if (added.empty()) {
    return {};
  }
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::string block;
  char* const inherited = GetEnvironmentStringsA();
  for (const char* entry = inherited; *entry != '\0'; entry += std::strlen(entry) + 1) {
    const bool replaced = std::any_of(added.begin(), added.end(), [&](const std::string& other) {
      return name_of(other) == name_of(entry);
    });
    if (!replaced) {
      block.append(entry).push_back('\0');
    }
  }
  FreeEnvironmentStringsA(inherited);
  for (const std::string& entry : added) {
    block.append(entry).push_back('\0');
  }
  return block + '\0';
}

}  // namespace

struct child_process::windows_process {
  PROCESS_INFORMATION process{};
  HANDLE input = nullptr;
  std::mutex lock;
  std::condition_variable changed;
  std::string output;  // gathered by the readers, under `lock`
  std::string errors;
  int open_outputs = 0;
  std::vector<std::thread> readers;

  void read_until_closed(HANDLE from, std::string& into) {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
      const std::scoped_lock hold(lock);
      into.append(buffer, got);
      changed.notify_all();
    }
    CloseHandle(from);
    const std::scoped_lock hold(lock);
    --open_outputs;
    changed.notify_all();
  }

  void start_reader(HANDLE from, std::string& into) {
    ++open_outputs;
    readers.emplace_back([this, from, &into] { read_until_closed(from, into); });
  }
};

child_process::child_process(const launch_options& options)
    : process_(std::make_unique<windows_process>()) {
  if (options.input == input_source::directory || options.output == output_sink::full_device) {
    throw std::invalid_argument("Windows has no directory as input and no full device");
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE child_input = nullptr;  // none: a closed standard input
  if (options.input == input_source::pipe) {
    const pipe_ends ends = make_pipe(true);
    child_input = ends.read;
    process_->input = ends.write;
  }
  const pipe_ends output = make_pipe(false);
  HANDLE output_read = output.read;
  if (options.output == output_sink::broken_pipe) {
    close_handle(output_read);  // nobody will ever read: every write fails
  }
  const pipe_ends errors = make_pipe(false);
  startup.hStdInput = child_input;
  startup.hStdOutput = output.write;
  startup.hStdError = errors.write;

  std::string command_line = quoted(options.program);
  for (const std::string& argument : options.arguments) {
    command_line += ' ' + quoted(argument);
  }
  std::string environment = environment_block(options.environment);
  const BOOL started = CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0,
                                      environment.empty() ? nullptr : environment.data(), nullptr,
                                      &startup, &process_->process);
  HANDLE child_output = output.write;
  HANDLE child_errors = errors.write;
  close_handle(child_input);
  close_handle(child_output);
  close_handle(child_errors);
  if (started == 0) {
    close_handle(output_read);
    CloseHandle(errors.read);
    throw std::runtime_error("CreateProcess failed for " + command_line);
  }
  CloseHandle(process_->process.hThread);
  if (output_read != nullptr) {
    process_->start_reader(output_read, process_->output);
  }
  process_->start_reader(errors.read, process_->errors);
}

child_process::~child_process() {
  close_handle(process_->input);
  if (WaitForSingleObject(process_->process.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_->process.hProcess, 1);
  }
  for (std::thread& reader : process_->readers) {
    reader.join();
  }
  CloseHandle(process_->process.hProcess);
}

void child_process::take_output() {
  const std::scoped_lock hold(process_->lock);
  output_ = process_->output;
  errors_ = process_->errors;
}

void child_process::send(std::string_view bytes, std::chrono::milliseconds timeout) {
  if (process_->input == nullptr) {
    return;
  }
  // Written by a thread of its own, so that a program that stops reading cannot hold the test
  // past the deadline: it is ended then, which breaks the pipe.
  bool done = false;
  std::thread writer([this, bytes, &done] {
    for (std::size_t at = 0; at < bytes.size();) {
      DWORD written = 0;
      const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 65536));
      if (WriteFile(process_->input, bytes.data() + at, size, &written, nullptr) == 0) {
        break;  // the program stopped reading; the rest is not wanted
      }
      at += written;
    }
    const std::scoped_lock hold(process_->lock);
    done = true;
    process_->changed.notify_all();
  });
  {
    std::unique_lock hold(process_->lock);
    if (!process_->changed.wait_for(hold, timeout, [&done] { return done; })) {
      TerminateProcess(process_->process.hProcess, 1);
    }
  }
  writer.join();
  take_output();
}

void child_process::close_input() { close_handle(process_->input); }

bool child_process::wait_for_output(std::string_view text, std::chrono::milliseconds timeout) {
  bool found = false;
  {
    std::unique_lock hold(process_->lock);
    found = process_->changed.wait_for(
        hold, timeout, [this, text] { return process_->output.find(text) != std::string::npos; });
  }
  take_output();
  return found;
}

bool child_process::stays_quiet(std::chrono::milliseconds quiet) {
  bool arrived = false;
  {
    std::unique_lock hold(process_->lock);
    const std::size_t before = process_->output.size();
    arrived = process_->changed.wait_for(
        hold, quiet, [this, before] { return process_->output.size() != before; });
  }
  take_output();
  return !arrived;
}

bool child_process::has_ended() {
  if (!exit_.finished && WaitForSingleObject(process_->process.hProcess, 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process_->process.hProcess, &code);
    exit_ = {.finished = true, .exited = true, .status = static_cast<int>(code)};
  }
  return exit_.finished;
}

exit_report child_process::wait_for_exit(std::chrono::milliseconds timeout) {
  const auto deadline = clock_type::now() + timeout;
  const bool ended = WaitForSingleObject(process_->process.hProcess,
                                         static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
  if (ended) {
    has_ended();
  } else {
    TerminateProcess(process_->process.hProcess, 1);
  }
  {
    // Both outputs end once the program and everything it started have closed them.
    std::unique_lock hold(process_->lock);
    process_->changed.wait_until(hold, deadline + 5s,
                                 [this] { return process_->open_outputs == 0; });
  }
  take_output();
  return ended ? exit_ : exit_report{};  // not finished: still running at the deadline, killed
}

std::string with_platform_line_ends(std::string_view text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n') {
      converted.push_back('\r');
    }
    converted.push_back(c);
  }
  return converted;
}
