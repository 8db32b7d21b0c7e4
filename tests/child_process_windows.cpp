// child_process on Windows: CreateProcessW with pipes for the three standard handles, and one
// thread for each output pipe, so that neither side can block the other. Paths, arguments and
// the environment are UTF-8 here and UTF-16 for Windows, so that a path may hold any letter.
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cwchar>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "child_process.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The exit code of a program that the test ends at a deadline: one no program here ends with
// by itself, and such a program is reported as not finished, whatever its code.
constexpr UINT killed_at_the_deadline = 0xDEAD;

// UTF-8 as Windows' own UTF-16.
std::wstring wide(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) {
    throw std::runtime_error("not UTF-8: " + std::string(text));
  }
  std::wstring converted(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      converted.data(), size);
  return converted;
}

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
// name, as the UTF-16 block CreateProcessW takes; empty when nothing is added.
std::wstring environment_block(const std::vector<std::string>& added) {
  if (added.empty()) {
    return {};
  }
  std::vector<std::wstring> entries;
  entries.reserve(added.size());
  for (const std::string& entry : added) {
    entries.push_back(wide(entry));
  }
  const auto name_of = [](std::wstring_view entry) { return entry.substr(0, entry.find(L'=')); };
  // Windows takes Path and PATH for one name: names are compared ignoring case, as it does.
  const auto same_name = [&](std::wstring_view one, std::wstring_view other) {
    const std::wstring_view a = name_of(one);
    const std::wstring_view b = name_of(other);
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
  };
  std::wstring block;
  wchar_t* const inherited = GetEnvironmentStringsW();
  for (const wchar_t* entry = inherited; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const bool replaced =
        std::any_of(entries.begin(), entries.end(),
                    [&](const std::wstring& other) { return same_name(other, entry); });
    if (!replaced) {
      block.append(entry).push_back(L'\0');
    }
  }
  FreeEnvironmentStringsW(inherited);
  for (const std::wstring& entry : entries) {
    block.append(entry).push_back(L'\0');
  }
  return block + L'\0';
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
  bool killed = false;  // ended by the test at a deadline, not by itself

  void kill() {
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
      killed = true;
      TerminateProcess(process.hProcess, killed_at_the_deadline);
    }
  }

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
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE child_input = nullptr;  // none: a closed standard input
  if (options.input == input_source::pipe) {
    const pipe_ends ends = make_pipe(true);
    child_input = ends.read;
    process_->input = ends.write;
  }
  const pipe_ends output_pipe = make_pipe(false);
  HANDLE output_read = output_pipe.read;
  if (options.output == output_sink::broken_pipe) {
    close_handle(output_read);  // nobody will ever read: every write fails
  }
  const pipe_ends errors_pipe = make_pipe(false);
  startup.hStdInput = child_input;
  startup.hStdOutput = output_pipe.write;
  startup.hStdError = errors_pipe.write;

  std::string command_line = quoted(options.program);
  for (const std::string& argument : options.arguments) {
    command_line += ' ' + quoted(argument);
  }
  std::wstring wide_command_line = wide(command_line);
  std::wstring environment = environment_block(options.environment);
  const BOOL started = CreateProcessW(
      nullptr, wide_command_line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
      environment.empty() ? nullptr : environment.data(), nullptr, &startup, &process_->process);
  HANDLE child_output = output_pipe.write;
  HANDLE child_errors = errors_pipe.write;
  close_handle(child_input);
  close_handle(child_output);
  close_handle(child_errors);
  if (started == 0) {
    close_handle(output_read);
    CloseHandle(errors_pipe.read);
    throw std::runtime_error("CreateProcess failed for " + command_line);
  }
  CloseHandle(process_->process.hThread);
  if (output_read != nullptr) {
    process_->start_reader(output_read, process_->output);
  }
  process_->start_reader(errors_pipe.read, process_->errors);
}

child_process::~child_process() {
  close_handle(process_->input);
  process_->kill();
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
      process_->kill();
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

// Ended by itself; a program the test killed has not finished, whatever its code.
bool child_process::has_ended() {
  if (!exit_.finished && !process_->killed &&
      WaitForSingleObject(process_->process.hProcess, 0) == WAIT_OBJECT_0) {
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
    process_->kill();
  }
  {
    // Both outputs end once the program and everything it started have closed them.
    std::unique_lock hold(process_->lock);
    process_->changed.wait_until(hold, deadline + 5s,
                                 [this] { return process_->open_outputs == 0; });
  }
  take_output();
  return exit_;  // not finished where it was still running at a deadline and killed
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
