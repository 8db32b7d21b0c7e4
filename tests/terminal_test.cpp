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
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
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
                                          std::chrono::milliseconds timeout = hang_guard) {
    const auto deadline = clock_type::now() + timeout;
    while (screen_.find(text) == std::string::npos && clock_type::now() < deadline) {
      if (!read_some(deadline)) {
        break;
      }
    }
    return screen_;
  }

  // The wait status once the program has ended, or nothing if it is still running then.
  std::optional<int> wait_status(std::chrono::milliseconds timeout = hang_guard) {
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
  std::string unit;         // what it counts
  std::uint64_t total{};    // of how many
  std::string last_report;  // the report at the end
  // How many reports there are, where the work decides it; none where the clock does (then at
  // least the one at the end, however fast or slow the machine).
  std::optional<int> reports;
  std::string result;  // how the line after the cleared one starts, if there is one
};

void PrintTo(const progress_case& c, std::ostream* out) { *out << c.name; }

class tool_progress : public testing::TestWithParam<progress_case> {};

// Each report on the screen, from its verb to the carriage return that starts what follows it.
std::vector<std::string> reports_on(const std::string& screen, const progress_case& c) {
  std::vector<std::string> reports;
  const std::string start = "\r" + c.verb;
  for (std::size_t at = screen.find(start); at != std::string::npos;
       at = screen.find(start, at + 1)) {
    const std::size_t end = screen.find('\r', at + 1);
    reports.push_back(screen.substr(at + 1, end == std::string::npos ? end : end - at - 1));
  }
  return reports;
}

// "verb done of total unit (p%), about s s left   ", with done from 0 to the total, p its share
// to one decimal place, and nothing written onto it: the count of done, or nothing if the report
// is not of this shape.
std::optional<std::uint64_t> done_in(const std::string& report, const progress_case& c) {
  constexpr std::string_view digits = "0123456789";
  // The digits from `at` on, and where they end; none, or none that end, is no count.
  const auto count_at = [&report, digits](std::size_t at) -> std::optional<std::size_t> {
    const std::size_t end = report.find_first_not_of(digits, at);
    return end == at || end == std::string::npos ? std::nullopt : std::optional(end);
  };
  if (report.rfind(c.verb, 0) != 0) {
    return std::nullopt;
  }
  const std::optional<std::size_t> done_end = count_at(c.verb.size());
  if (!done_end) {
    return std::nullopt;
  }
  const std::uint64_t done = std::stoull(report.substr(c.verb.size(), *done_end - c.verb.size()));
  if (done > c.total) {
    return std::nullopt;
  }
  std::array<char, 16> share{};
  static_cast<void>(
      std::snprintf(share.data(), share.size(), "%.1f",
                    100.0 * static_cast<double>(done) / static_cast<double>(c.total)));
  const std::string middle =
      " of " + std::to_string(c.total) + " " + c.unit + " (" + share.data() + "%), about ";
  if (report.compare(*done_end, middle.size(), middle) != 0) {
    return std::nullopt;
  }
  const std::optional<std::size_t> seconds_end = count_at(*done_end + middle.size());
  if (!seconds_end || report.substr(*seconds_end) != " s left   ") {
    return std::nullopt;
  }
  return done;
}

TEST_P(tool_progress, is_drawn_while_running_and_cleared_at_the_end) {
  const progress_case& c = GetParam();
  terminal_session session({.program = c.program, .arguments = c.arguments});
  ASSERT_TRUE(session.started());
  const std::string cleared = "\r\033[K";
  std::string shown = cleared;
  shown += c.result;
  const std::string& screen = session.screen_once_it_shows(shown);
  const std::optional<int> status = session.wait_status();
  if (!status) {
    FAIL() << "still running: " << screen;
  }
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  const std::vector<std::string> reports = reports_on(screen, c);
  if (c.reports) {
    EXPECT_EQ(reports.size(), static_cast<std::size_t>(*c.reports)) << screen;
  } else {
    EXPECT_GE(reports.size(), 1U) << screen;
  }
  // Each report whole, with nothing written onto it, and none behind the one before.
  std::uint64_t done_before = 0;
  for (const std::string& report : reports) {
    const std::optional<std::uint64_t> done = done_in(report, c);
    if (!done) {
      FAIL() << "not a report of its shape: " << report << "\n" << screen;
    }
    EXPECT_GE(*done, done_before) << report;
    done_before = *done;
  }
  const std::size_t last = screen.rfind("\r" + c.last_report);
  ASSERT_NE(last, std::string::npos) << screen;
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

INSTANTIATE_TEST_SUITE_P(tools, tool_progress,
                         testing::Values(
                             // spread_records reports every 2^24 draws: twice for 2^25 draws, with
                             // no record after the first report.
                             progress_case{"spread_records",
                                           SPREAD_RECORDS_PROGRAM,
                                           {"33554432"},
                                           "made ",
                                           "draws",
                                           33554432,
                                           "made 33554432 of 33554432 draws (100.0%)",
                                           2,
                                           ""},
                             // Eleven times up to 2 * 10^8 draws, and the record at 196807091 after
                             // the last, on a line of its own.
                             progress_case{"spread_records_with_a_record_after_a_report",
                                           SPREAD_RECORDS_PROGRAM,
                                           {"200000000"},
                                           "made ",
                                           "draws",
                                           200000000,
                                           "made 184549376 of 200000000 draws (92.3%)",
                                           11,
                                           "196807091\t11"},
                             // exhaustive_check reports once a second and once at the end: how
                             // often depends on the clock, the one at the end does not.
                             progress_case{"exhaustive_check",
                                           EXHAUSTIVE_CHECK_PROGRAM,
                                           {"7", "1006"},
                                           "checked ",
                                           "n",
                                           1000,
                                           "checked 1000 of 1000 n (100.0%)",
                                           std::nullopt,
                                           "checked 1000 n from 7 to 1006 on "}),
                         [](const testing::TestParamInfo<progress_case>& info) {
                           return info.param.name;
                         });

}  // namespace
