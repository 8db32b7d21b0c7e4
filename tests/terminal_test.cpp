// The dialogue in a real terminal: a pseudo-terminal in its default cooked mode, typed into as
// a person types, with the program as the terminal's foreground process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

// The terminal writes every line end as CR LF.
const std::string prompt = "please input n:\r\n";
const std::string report_25 =
    "2\r\n3\r\n3\r\n2\r\n2\r\n3\r\n2\r\n2\r\n3\r\n3\r\n"
    "0.08\r\n0.12\r\n0.12\r\n0.08\r\n0.08\r\n0.12\r\n0.08\r\n0.08\r\n0.12\r\n0.12\r\n";

class terminal_session {
 public:
  explicit terminal_session(const launch_options& options = {}) {
    const program_command command(options);
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      command.become_program();
    }
  }
  ~terminal_session() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) {
      ::close(terminal_);
    }
  }
  terminal_session(const terminal_session&) = delete;
  terminal_session& operator=(const terminal_session&) = delete;

  bool started() const { return pid_ > 0 && terminal_ >= 0; }

  void type(std::string_view keys) {
    ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Everything the terminal has shown, once it shows `text` or the deadline passes.
  const std::string& screen_once_it_shows(std::string_view text,
                                          std::chrono::milliseconds timeout = 30s) {
    const auto deadline = clock_type::now() + timeout;
    while (screen_.find(text) == std::string::npos && clock_type::now() < deadline) {
      if (!read_some(deadline)) {
        break;
      }
    }
    return screen_;
  }

  // The wait status once the program has ended, or nothing if it is still running then.
  std::optional<int> wait_status(std::chrono::milliseconds timeout = 30s) {
    const auto deadline = clock_type::now() + timeout;
    for (;;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return status;
      }
      if (clock_type::now() >= deadline) {
        return std::nullopt;
      }
      read_some(clock_type::now() + 10ms);
    }
  }

 private:
  bool read_some(clock_type::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    pollfd ready{terminal_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
    if (got <= 0) {  // EIO once the program has closed the terminal
      return false;
    }
    screen_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int terminal_ = -1;
  bool ended_ = false;
  std::string screen_;
};

TEST(terminal, shows_the_prompt_before_anything_is_typed) {
  terminal_session session;
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.screen_once_it_shows(prompt), prompt);
}

TEST(terminal, typing_25_and_enter_shows_the_report_and_the_prompt_again) {
  terminal_session session;
  ASSERT_TRUE(session.started());
  ASSERT_EQ(session.screen_once_it_shows(prompt), prompt);
  session.type("25\r");
  // The terminal echoes what was typed, then the program answers.
  const std::string expected = prompt + "25\r\n" + report_25 + prompt;
  EXPECT_EQ(session.screen_once_it_shows(expected), expected);
  EXPECT_FALSE(session.wait_status(100ms).has_value()) << "did not wait for the next number";
}

TEST(terminal, ctrl_d_at_the_prompt_ends_the_program_with_status_0) {
  terminal_session session;
  ASSERT_TRUE(session.started());
  ASSERT_EQ(session.screen_once_it_shows(prompt), prompt);
  session.type("\x04");
  const std::optional<int> status = session.wait_status();
  if (!status) {
    FAIL() << "still running after Ctrl-D";
  }
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(terminal, ctrl_c_ends_the_program_by_sigint) {
  terminal_session session;
  ASSERT_TRUE(session.started());
  ASSERT_EQ(session.screen_once_it_shows(prompt), prompt);
  session.type("12");
  session.type("\x03");
  const std::optional<int> status = session.wait_status();
  if (!status) {
    FAIL() << "still running after Ctrl-C";
  }
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGINT);
}

// The tools show their progress on standard error where it is a terminal, drawn over itself, and
// clear it before the result: the screen ends with the result, not with a half-drawn line.
struct progress_case {
  const char* name{};
  const char* program{};
  std::vector<std::string> arguments;
  std::string verb;         // what every report starts with, after its carriage return
  std::string last_report;  // the report at the end
  int reports{};            // how many there are
  std::string result;       // how the line after the cleared one starts, if there is one
};

void PrintTo(const progress_case& c, std::ostream* out) { *out << c.name; }

class tool_progress : public testing::TestWithParam<progress_case> {};

std::string report_start(const progress_case& c) { return "\r" + c.verb; }

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST_P(tool_progress, is_drawn_while_running_and_cleared_at_the_end) {
  const progress_case& c = GetParam();
  terminal_session session({.program = c.program, .arguments = c.arguments});
  ASSERT_TRUE(session.started());
  const std::string cleared = "\r\033[K";
  std::string shown = cleared;
  shown += c.result;
  const std::string& screen = session.screen_once_it_shows(shown, 120s);
  const std::optional<int> status = session.wait_status(120s);
  if (!status) {
    FAIL() << "still running: " << screen;
  }
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  std::string report = "\r";
  report += c.verb;
  EXPECT_EQ(occurrences(screen, report), c.reports) << screen;
  report = "\r";
  report += c.last_report;
  const std::size_t last = screen.rfind(report);
  ASSERT_NE(last, std::string::npos) << screen;
  // Nothing is written onto a report: what follows one is the next report or the line cleared.
  for (std::size_t at = screen.find(report_start(c)); at != std::string::npos;
       at = screen.find(report_start(c), at + 1)) {
    const std::size_t end = screen.find("left   ", at);
    ASSERT_NE(end, std::string::npos) << screen;
    EXPECT_EQ(screen.compare(end + 7, 1, "\r"), 0) << "written onto a report: " << screen;
  }
  // From the last report on: the line cleared, then the result line and the line cleared once
  // more, or nothing.
  const std::string rest = screen.substr(screen.find(cleared, last));
  EXPECT_EQ(rest.rfind(shown, 0), 0U) << rest;
  const std::size_t line_end = rest.find("\r\n");
  if (c.result.empty()) {
    EXPECT_EQ(rest, cleared);
  } else {
    ASSERT_NE(line_end, std::string::npos) << rest;
    EXPECT_EQ(rest.find('\r', cleared.size()), line_end) << rest;
    const std::string after = rest.substr(line_end + 2);
    EXPECT_TRUE(after.empty() || after == cleared) << rest;
  }
}

INSTANTIATE_TEST_SUITE_P(
    tools, tool_progress,
    testing::Values(
        // spread_records reports every 2^24 draws: twice for 2^25 draws, with no record after
        // the first report.
        progress_case{"spread_records",
                      SPREAD_RECORDS_PROGRAM,
                      {"33554432"},
                      "made ",
                      "made 33554432 of 33554432 draws (100.0%)",
                      2,
                      ""},
        // Eleven times up to 2 * 10^8 draws, and the record at 196807091 after the last, on a
        // line of its own.
        progress_case{"spread_records_with_a_record_after_a_report",
                      SPREAD_RECORDS_PROGRAM,
                      {"200000000"},
                      "made ",
                      "made 184549376 of 200000000 draws (92.3%)",
                      11,
                      "196807091\t11"},
        // exhaustive_check reports once a second and once at the end: a short range, once.
        progress_case{"exhaustive_check",
                      EXHAUSTIVE_CHECK_PROGRAM,
                      {"7", "1006"},
                      "checked ",
                      "checked 1000 of 1000 n (100.0%)",
                      1,
                      "checked 1000 n from 7 to 1006 on "}),
    [](const testing::TestParamInfo<progress_case>& info) { return info.param.name; });

}  // namespace
