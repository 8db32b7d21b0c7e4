// The whole dialogue through the real process: bytes in, exact lines and exit status out.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "child_process.h"

namespace {

const std::string prompt = "please input n:\n";

std::string repeat(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) {
    repeated.append(text);
  }
  return repeated;
}

// A share of no draws is 0/0, and the processor decides the sign of that NaN, the platform how
// it is spelled: as its own output stream writes it ("-nan" on x86-64 and i386, "nan" on arm64
// and s390x, with glibc). Computed here at run time, as the program computes it; a constant
// 0.0 / 0.0 would be folded by the compiler, with a sign of its own choosing.
std::string nan_share_line() {
  volatile double dividend = 0;
  volatile double divisor = 0;
  std::ostringstream text;
  text << dividend / divisor << '\n';
  return text.str();
}

// The report for any n without draws: ten zero counts, ten NaN shares.
const std::string empty_report = repeat("0\n", 10) + repeat(nan_share_line(), 10);

// A report written as its ten counts and its ten shares, each list separated by blanks.
std::string report(std::string_view counts, std::string_view shares) {
  std::string text;
  for (const std::string_view list : {counts, shares}) {
    std::string lines_of_list(list);
    for (char& c : lines_of_list) {
      c = c == ' ' ? '\n' : c;
    }
    text += lines_of_list + '\n';
  }
  return text;
}

// Draws 0 … 9 land in buckets 9, 2, 5, 8, 1, 4, 7, 0, 3, 6: the reports for small n follow.
const std::string report_1 = report("0 0 0 0 0 0 0 0 0 1", "0 0 0 0 0 0 0 0 0 1");
const std::string report_2 = report("0 0 1 0 0 0 0 0 0 1", "0 0 0.5 0 0 0 0 0 0 0.5");
const std::string report_5 = report("0 1 1 0 0 1 0 0 1 1", "0 0.2 0.2 0 0 0.2 0 0 0.2 0.2");
const std::string report_7 = report(
    "0 1 1 0 1 1 0 1 1 1", "0 0.142857 0.142857 0 0.142857 0.142857 0 0.142857 0.142857 0.142857");
const std::string report_10 =
    report("1 1 1 1 1 1 1 1 1 1", "0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1");
const std::string report_12 = report("1 1 2 1 1 1 1 1 1 2",
                                     "0.0833333 0.0833333 0.166667 0.0833333 0.0833333 0.0833333 "
                                     "0.0833333 0.0833333 0.0833333 0.166667");
const std::string report_25 =
    report("2 3 3 2 2 3 2 2 3 3", "0.08 0.12 0.12 0.08 0.08 0.12 0.08 0.08 0.12 0.12");

// Around the first wrap of the 32-bit value, at draw index 82242.
const std::string report_82240 = report("8224 8224 8224 8224 8224 8224 8224 8224 8224 8224",
                                        "0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1");
const std::string report_82242 =
    report("8224 8224 8225 8224 8224 8224 8224 8224 8224 8225",
           "0.0999976 0.0999976 0.10001 0.0999976 0.0999976 0.0999976 0.0999976 0.0999976 "
           "0.0999976 0.10001");
const std::string report_82243 =
    report("8224 8224 8225 8224 8224 8224 8224 8224 8224 8226",
           "0.0999964 0.0999964 0.100009 0.0999964 0.0999964 0.0999964 0.0999964 0.0999964 "
           "0.0999964 0.100021");
const std::string report_100000 =
    report("10000 10000 10001 9999 10000 10000 9999 10000 10000 10001",
           "0.1 0.1 0.10001 0.09999 0.1 0.1 0.09999 0.1 0.1 0.10001");
// Counts of a million and more are written in exponent form.
const std::string report_10000000 =
    report("999998 1e+06 999997 1e+06 1e+06 999998 1e+06 999997 1e+06 1e+06",
           "0.0999998 0.1 0.0999997 0.1 0.1 0.0999998 0.1 0.0999997 0.1 0.1");
const std::string report_2147483647 = repeat("2.14748e+08\n", 10) + repeat("0.1\n", 10);

struct dialogue_case {
  const char* name{};
  std::string input;
  std::string output;
  int status{};
  std::vector<std::string> environment{};  // NAME=value entries given to the program
};

void PrintTo(const dialogue_case& c, std::ostream* out) { *out << c.name; }

class dialogue : public testing::TestWithParam<dialogue_case> {};

TEST_P(dialogue, writes_exactly_the_expected_lines) {
  const dialogue_case& c = GetParam();
  const run_result run = run_program(c.input, {.environment = c.environment});
  ASSERT_TRUE(run.exit.finished) << "still running after its input ended";
  EXPECT_EQ(run.output, with_platform_line_ends(c.output));
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, c.status);
  EXPECT_EQ(run.errors, "");
}

const std::string p = prompt;

INSTANTIATE_TEST_SUITE_P(
    worked_examples, dialogue,
    testing::Values(
        dialogue_case{"n_25", "25\n", p + report_25 + p, 0},
        dialogue_case{"n_1", "1\n", p + report_1 + p, 0},
        dialogue_case{"n_2", "2\n", p + report_2 + p, 0},
        dialogue_case{"n_7", "7\n", p + report_7 + p, 0},
        dialogue_case{"n_10", "10\n", p + report_10 + p, 0},
        dialogue_case{"n_82240_before_the_first_wrap", "82240\n", p + report_82240 + p, 0},
        dialogue_case{"n_82242_up_to_the_first_wrap", "82242\n", p + report_82242 + p, 0},
        dialogue_case{"n_82243_past_the_first_wrap", "82243\n", p + report_82243 + p, 0},
        dialogue_case{"n_100000", "100000\n", p + report_100000 + p, 0},
        dialogue_case{"n_10000000_in_exponent_form", "10000000\n", p + report_10000000 + p, 0},
        dialogue_case{"largest_n", "2147483647\n", p + report_2147483647 + p, 0},
        dialogue_case{"zero", "0\n", p + empty_report + p, 0},
        dialogue_case{"negative", "-5\n", p + empty_report + p, 0},
        dialogue_case{"minus_zero", "-0\n", p + empty_report + p, 0},
        dialogue_case{"smallest_n", "-2147483648\n", p + empty_report + p, 0},
        dialogue_case{"plus_sign", "+12\n", p + report_12 + p, 0},
        dialogue_case{"leading_zeros_stay_in_range", "0000000000000000000025\n", p + report_25 + p,
                      0}));

INSTANTIATE_TEST_SUITE_P(
    reading_numbers, dialogue,
    testing::Values(dialogue_case{"two_numbers_on_one_line", "5 10\n",
                                  p + report_5 + p + report_10 + p, 0},
                    dialogue_case{"blanks_tabs_and_empty_lines_first", "  \n\n\t \n   7\n",
                                  p + report_7 + p, 0},
                    dialogue_case{"carriage_return_line_ends", "25\r\n10\r\n",
                                  p + report_25 + p + report_10 + p, 0},
                    dialogue_case{"vertical_tab_and_form_feed_are_white_space", "\v5\f10\v\f\n",
                                  p + report_5 + p + report_10 + p, 0},
                    dialogue_case{"no_final_line_end", "25", p + report_25 + p, 0},
                    dialogue_case{"minus_starts_the_next_number", "5-3\n",
                                  p + report_5 + p + empty_report + p, 0}));

INSTANTIATE_TEST_SUITE_P(
    end_of_input, dialogue,
    testing::Values(dialogue_case{"nothing_at_all", "", p, 0},
                    dialogue_case{"only_white_space", " \n\t\n", p, 0},
                    dialogue_case{"after_a_number", "10\n\n\n", p + report_10 + p, 0},
                    // Ctrl-Z, the byte 0x1A, ends a text-mode input on Windows; elsewhere it
                    // is a word like any other, dropped with a prompt.
                    dialogue_case{"ctrl_z",
                                  "5\n\x1a"
                                  "7\n",
                                  platform_is_windows ? p + report_5 + p : p + report_5 + p + p,
                                  0}));

// The program reads no environment: a locale whose decimal mark is a comma, and on Windows a
// name that differs from one it has only by case, change nothing it writes.
INSTANTIATE_TEST_SUITE_P(environment, dialogue,
                         testing::Values(dialogue_case{
                             "a_locale_with_a_decimal_comma",
                             "25 0\n",
                             p + report_25 + p + empty_report + p,
                             0,
                             {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8", "path=nowhere"}}));

#ifndef _WIN32
// A program of this machine's by its name on the PATH, or "" where there is none.
std::string on_path(std::string_view name) {
  const char* const path = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): read only
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t end = std::min(folders.find(':'), folders.size());
    const std::filesystem::path candidate =
        std::filesystem::path(folders.substr(0, end)) / std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
    folders.remove_prefix(std::min(end + 1, folders.size()));
  }
  return "";
}

// A folder of its own, removed with everything in it at the end.
class temporary_folder {
 public:
  temporary_folder() {
    std::string name =
        (std::filesystem::temp_directory_path() / "hashspread-locale.XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) {
      path_ = name;
    }
  }
  ~temporary_folder() {
    std::error_code ignored;
    if (!path_.empty()) {
      std::filesystem::remove_all(path_, ignored);
    }
  }
  temporary_folder(const temporary_folder&) = delete;
  temporary_folder& operator=(const temporary_folder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The row above gives a locale by name only, and a builder may have none of that name: the C
// library then falls back to C, and a program that formatted with the user's locale would pass.
// Here the locale is compiled first into a folder of its own (LOCPATH), and seen to load, with a
// comma for its decimal mark, before the program is run in it.
TEST(environment, a_compiled_locale_with_a_decimal_comma_changes_nothing) {
  if (!std::string_view(HASHSPREAD_EMULATOR).empty()) {
    GTEST_SKIP() << "a locale compiled by this machine's localedef may not load in the emulated "
                    "C library";
  }
  const std::string localedef = on_path("localedef");
  const std::string locale = on_path("locale");
  if (localedef.empty() || locale.empty()) {
    GTEST_SKIP() << "no localedef or locale on the PATH to compile and look at a locale with";
  }
  const temporary_folder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string locpath = "LOCPATH=" + folder.path();
  const std::vector<std::string> in_the_locale = {locpath, "LC_ALL=de_DE.UTF-8",
                                                  "LANG=de_DE.UTF-8"};
  // localedef ends with 1 for warnings it has about the locale's sources: what counts is whether
  // the locale then loads.
  const run_result compiled = run_program(
      "", {.program = localedef,
           .arguments = {"-i", "de_DE", "-f", "UTF-8", folder.path() + "/de_DE.UTF-8"}});
  ASSERT_TRUE(compiled.exit.finished);
  const run_result shown = run_program(
      "", {.environment = in_the_locale, .program = locale, .arguments = {"-k", "decimal_point"}});
  if (shown.output != "decimal_point=\",\"\n") {
    GTEST_SKIP() << "localedef could not compile de_DE.UTF-8 here (Debian: locales): "
                 << compiled.errors << shown.output << shown.errors;
  }
  const run_result run = run_program("25 0\n", {.environment = in_the_locale});
  ASSERT_TRUE(run.exit.finished);
  EXPECT_EQ(run.output, p + report_25 + p + empty_report + p);
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, 0);
  EXPECT_EQ(run.errors, "");
}
#endif

INSTANTIATE_TEST_SUITE_P(
    words_that_are_not_numbers, dialogue,
    testing::Values(
        dialogue_case{"word_then_number", "abc 5\n", p + p + report_5 + p, 0},
        dialogue_case{"number_then_letters", "12abc\n", p + report_12 + p + p, 0},
        dialogue_case{"decimal_point", "2.5\n", p + report_2 + p + p, 0},
        dialogue_case{"hexadecimal", "0x10\n", p + empty_report + p + p, 0},
        dialogue_case{"above_the_range", "2147483648\n", p + p, 0},
        dialogue_case{"below_the_range", "-2147483649 1\n", p + p + report_1 + p, 0},
        dialogue_case{"far_above_the_range", "99999999999\n", p + p, 0},
        dialogue_case{"too_large_with_letters_after", "99999999999x5 7\n", p + p + report_7 + p, 0},
        dialogue_case{"lone_signs", "- + -\n", p + p + p + p, 0},
        dialogue_case{"two_signs", "+-5\n", p + p, 0},
        // Only + and - are signs: the characters next to them are not.
        dialogue_case{"symbols_before_digits_are_no_signs", "#5 ,5 *5 .5\n", p + p + p + p + p, 0},
        // Nor are the characters on either side of the digits digits.
        dialogue_case{"symbols_next_to_the_digits_are_no_digits", "/5 :5\n", p + p + p, 0},
        dialogue_case{"word_at_the_end_of_input", "abc", p + p, 0},
        dialogue_case{"megabyte_word", repeat("x", 1 << 20) + " 5\n", p + p + report_5 + p, 0},
        dialogue_case{"megabyte_of_digits", repeat("9", 1 << 20) + "\n1\n", p + p + report_1 + p,
                      0},
        dialogue_case{"megabyte_of_leading_zeros", repeat("0", 1 << 20) + "7\n", p + report_7 + p,
                      0}));

TEST(unreadable_input, a_directory_ends_the_program_with_status_1) {
  if (platform_is_windows) {
    GTEST_SKIP() << "Windows cannot give a program a directory as its standard input";
  }
  child_process child({.input = input_source::directory});
  const exit_report exit = child.wait_for_exit();
  ASSERT_TRUE(exit.finished);
  EXPECT_EQ(child.output(), with_platform_line_ends(prompt));
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(child.errors(), "");
}

TEST(unreadable_input, a_closed_input_ends_the_program_with_status_1) {
  // A preloaded library (faketime's, say) may open a file as the program starts, which then
  // takes the free descriptor 0: the program would read that file, not a closed input.
  // No other thread runs yet to change the environment while it is read.
  const char* const preloaded = std::getenv("LD_PRELOAD");  // NOLINT(concurrency-mt-unsafe)
  if (preloaded != nullptr && *preloaded != '\0') {
    GTEST_SKIP() << "LD_PRELOAD is set (" << preloaded
                 << "): a preloaded library may take descriptor 0, which must stay closed";
  }
  child_process child({.input = input_source::closed});
  const exit_report exit = child.wait_for_exit();
  ASSERT_TRUE(exit.finished);
  EXPECT_EQ(child.output(), with_platform_line_ends(prompt));
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 1);
}

#ifdef HASHSPREAD_FAILING_STDIO_NAME
// The environment that preloads failing_stdio.cpp's library with its one setting. LD_PRELOAD
// splits its list at blanks: the library is named alone and found on the library path, so
// that its folder may hold any character.
std::vector<std::string> preloading_failing_stdio(const std::string& setting) {
  return {"LD_PRELOAD=" HASHSPREAD_FAILING_STDIO_NAME,
          "LD_LIBRARY_PATH=" HASHSPREAD_FAILING_STDIO_FOLDER, setting};
}
#else
constexpr const char* no_preloading =
    platform_is_windows ? "Windows has no preloaded libraries"
                        : "the sanitizer build cannot take a preloaded library: the sanitizers' "
                          "runtime must be the first library loaded";
#endif

// Standard output fails from the first prompt on. With a number waiting and the input left
// open, a program that went on reading would block or answer, and never end with status 1 by
// itself; at the end of input it would end with status 0.
struct unwritable_case {
  const char* name{};
  output_sink output{};
  bool ignore_sigpipe{};
  bool number_waiting{};
  bool line_buffered{};  // stdout line-buffered by the preloaded library, as stdbuf -oL makes it
};

void PrintTo(const unwritable_case& c, std::ostream* out) { *out << c.name; }

class unwritable_output : public testing::TestWithParam<unwritable_case> {};

TEST_P(unwritable_output, ends_the_program_with_status_1_before_it_reads) {
  const unwritable_case& c = GetParam();
  if (platform_is_windows && c.output == output_sink::full_device) {
    GTEST_SKIP() << "Windows has no device whose writes fail, like /dev/full";
  }
  std::vector<std::string> environment;
  if (c.line_buffered) {
#ifdef HASHSPREAD_FAILING_STDIO_NAME
    environment = preloading_failing_stdio("HASHSPREAD_LINE_BUFFERED=1");
#else
    GTEST_SKIP() << no_preloading;
#endif
  }
  child_process child(
      {.output = c.output, .ignore_sigpipe = c.ignore_sigpipe, .environment = environment});
  if (c.number_waiting) {
    child.send("25\n");
  } else {
    child.close_input();
  }
  const exit_report exit = child.wait_for_exit();
  ASSERT_TRUE(exit.finished) << "still reading after its output failed";
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(child.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    sinks, unwritable_output,
    testing::Values(unwritable_case{"full_device_with_a_number_waiting", output_sink::full_device,
                                    false, true, false},
                    unwritable_case{"full_device_at_the_end_of_input", output_sink::full_device,
                                    false, false, false},
                    unwritable_case{"line_buffered_full_device_with_a_number_waiting",
                                    output_sink::full_device, false, true, true},
                    unwritable_case{"line_buffered_full_device_at_the_end_of_input",
                                    output_sink::full_device, false, false, true},
                    unwritable_case{"pipe_nobody_reads_with_a_number_waiting",
                                    output_sink::broken_pipe, true, true, false},
                    unwritable_case{"pipe_nobody_reads_at_the_end_of_input",
                                    output_sink::broken_pipe, true, false, false}),
    [](const testing::TestParamInfo<unwritable_case>& info) { return info.param.name; });

TEST(unwritable_output_by_default, a_pipe_nobody_reads_raises_sigpipe) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no SIGPIPE: a write to a pipe nobody reads just fails";
#else
  child_process child({.output = output_sink::broken_pipe});
  const exit_report exit = child.wait_for_exit();
  ASSERT_TRUE(exit.finished);
  EXPECT_FALSE(exit.exited);
  EXPECT_EQ(exit.signal, SIGPIPE);
#endif
}

// The first `count` lines of `text`.
std::string first_lines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int line = 0; line < count; ++line) {
    end = text.find('\n', end) + 1;
  }
  return text.substr(0, end);
}

// One fault made by the preloaded library, the input that meets it, and what must arrive.
struct stdio_fault_case {
  const char* name{};
  const char* variable{};  // HASHSPREAD_FAILING_FLUSH or HASHSPREAD_FAILING_READ
  int at{};                // the flush of stdout, or the character read from stdin, that fails
  std::string input;       // sent with the input left open
  std::string output;      // everything written before the program stops
};

void PrintTo(const stdio_fault_case& c, std::ostream* out) { *out << c.name; }

// The fault is made once while what follows could be written or read: the program must stop
// with status 1 right there, and neither answer nor read on.
class one_failing_stdio_call : public testing::TestWithParam<stdio_fault_case> {};

TEST_P(one_failing_stdio_call, ends_the_program_with_status_1_and_nothing_more) {
#ifndef HASHSPREAD_FAILING_STDIO_NAME
  GTEST_SKIP() << no_preloading;
#else
  const stdio_fault_case& c = GetParam();
  child_process child({.environment = preloading_failing_stdio(std::string(c.variable) + "=" +
                                                               std::to_string(c.at))});
  child.send(c.input);
  const exit_report exit = child.wait_for_exit();
  ASSERT_TRUE(exit.finished) << "still reading after the failed call";
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(child.output(), c.output);
  EXPECT_EQ(child.errors(), "");
#endif
}

INSTANTIATE_TEST_SUITE_P(
    writes_and_reads, one_failing_stdio_call,
    testing::Values(
        // Flush 1 is the first prompt, 2 … 21 the report for 25, 22 the next prompt.
        stdio_fault_case{"first_prompt", "HASHSPREAD_FAILING_FLUSH", 1, "25\n7\n", ""},
        stdio_fault_case{"first_report_line", "HASHSPREAD_FAILING_FLUSH", 2, "25\n7\n", p},
        stdio_fault_case{"eleventh_report_line", "HASHSPREAD_FAILING_FLUSH", 12, "25\n7\n",
                         p + first_lines(report_25, 10)},
        stdio_fault_case{"last_report_line", "HASHSPREAD_FAILING_FLUSH", 21, "25\n7\n",
                         p + first_lines(report_25, 19)},
        stdio_fault_case{"second_prompt", "HASHSPREAD_FAILING_FLUSH", 22, "25\n7\n", p + report_25},
        // Reads 1 and 2 take "25"; read 3 would take the character that ends the number.
        stdio_fault_case{"read_inside_a_number", "HASHSPREAD_FAILING_READ", 3, "25\n7\n", p},
        stdio_fault_case{"read_before_a_number", "HASHSPREAD_FAILING_READ", 1, "25\n7\n", p},
        stdio_fault_case{"read_after_an_answer", "HASHSPREAD_FAILING_READ", 4, "25\n7\n",
                         p + report_25 + p}),
    [](const testing::TestParamInfo<stdio_fault_case>& info) { return info.param.name; });

// The prompt and each answer must reach a pipe before the program reads on, not when a buffer
// fills or the program ends. (That each line is flushed on its own, the line-buffered and
// failing-flush rows above show.)
TEST(live_dialogue, each_line_arrives_before_the_next_input) {
  child_process child;
  ASSERT_TRUE(child.wait_for_output(with_platform_line_ends(prompt)))
      << "prompt not flushed before any input";
  EXPECT_EQ(child.output(), with_platform_line_ends(prompt));

  child.send("7\n");
  ASSERT_TRUE(child.wait_for_output(with_platform_line_ends(prompt + report_7 + prompt)));
  EXPECT_TRUE(child.stays_quiet(200ms));
  EXPECT_FALSE(child.has_ended()) << "ended instead of waiting for the next number";

  child.send("1 ");
  ASSERT_TRUE(child.wait_for_output(with_platform_line_ends(report_1 + prompt)))
      << "a number ended by a blank must be answered without a line end";

  child.close_input();
  const exit_report exit = child.wait_for_exit();
  ASSERT_TRUE(exit.finished);
  EXPECT_EQ(child.output(),
            with_platform_line_ends(prompt + report_7 + prompt + report_1 + prompt));
  EXPECT_EQ(exit.status, 0);
}

TEST(live_dialogue, a_number_waits_for_the_character_that_ends_it) {
  child_process child;
  child.send("2");
  ASSERT_TRUE(child.wait_for_output(with_platform_line_ends(prompt)));
  EXPECT_TRUE(child.stays_quiet(200ms)) << "answered 2 before knowing it was not 25";
  child.send("5\n");
  ASSERT_TRUE(child.wait_for_output(with_platform_line_ends(prompt + report_25 + prompt)));
}

}  // namespace
