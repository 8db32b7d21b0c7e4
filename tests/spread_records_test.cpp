// spread_records, walked draw by draw, against the closed-form tally: the same records at the
// same n. And the arguments it takes and refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"
#include "hashspread.h"
#include "tool_support.h"

namespace {

// Standard input is closed before the wait, so a tool that read it would meet its end instead of
// waiting for more. The two streams are collected after the exit is reported.
run_result run_spread_records(const std::vector<std::string>& arguments) {
  child_process child({.program = SPREAD_RECORDS_PROGRAM, .arguments = arguments});
  child.close_input();
  const exit_report exit = child.wait_for_exit();
  return {child.output(), child.errors(), exit};
}

// The table the tool must print for 1 … last: a row at each n whose spread is above that of
// every n before it.
std::string records_by_the_tally(std::uint64_t last) {
  std::string table = "n\tspread\n";
  // Starting at 0 makes n = 1 a record: one draw leaves one bucket at 1 and the others at 0, a
  // spread of 1.
  double record = 0;
  for (std::uint64_t n = 1; n <= last; ++n) {
    const double spread = spread_of(tally(n));
    // Strictly above: a spread that merely equals the record adds no row, so the table keeps the
    // first n to reach each value.
    if (spread > record) {
      record = spread;
      // The cast drops the decimals std::to_string gives a double: 2.0 would come out as 2.000000,
      // not 2.
      table += std::to_string(n) + '\t' + std::to_string(static_cast<long long>(spread)) + '\n';
    }
  }
  return table;
}

TEST(spread_records, prints_the_records_that_the_tally_gives) {
  const std::uint64_t last = SPREAD_RECORDS_LAST;
  const run_result run = run_spread_records({std::to_string(last)});
  ASSERT_TRUE(run.exit.finished);
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string expected = records_by_the_tally(last);
  // The count includes the header's line end, so 4 asks for at least three records. A smaller last
  // would let the comparison below pass on a nearly empty table.
  ASSERT_GE(std::count(expected.begin(), expected.end(), '\n'), 4) << "too few records to show";
  EXPECT_EQ(run.output, expected);
}

struct argument_case {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output;  // exactly, for status 0
  std::string error;   // contained in standard error, for status 2
};

void PrintTo(const argument_case& c, std::ostream* out) { *out << c.name; }

class spread_records_arguments : public testing::TestWithParam<argument_case> {};

TEST_P(spread_records_arguments, are_taken_or_refused_with_status_2) {
  const argument_case& c = GetParam();
  const run_result run = run_spread_records(c.arguments);
  ASSERT_TRUE(run.exit.finished);
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, c.status);
  // A refused argument must leave standard output empty, without even the table's header.
  if (c.status == 0) {
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, "");
  } else {
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("usage: spread_records [LAST]"), std::string::npos);
  }
}

// With multiplier 52223 and addend 94399, 52223·i + 94399 first passes 2^32 at i = 82242, which is
// draw 82243. Its bucket then breaks the even round of ten, and the spread becomes 2.
INSTANTIATE_TEST_SUITE_P(
    table, spread_records_arguments,
    testing::Values(
        argument_case{"one_draw", {"1"}, 0, "n\tspread\n1\t1\n", ""},
        argument_case{"up_to_the_first_wrap", {"82243"}, 0, "n\tspread\n1\t1\n82243\t2\n", ""},
        argument_case{"not_a_number", {"x"}, 2, "", "LAST is not a whole number: x"},
        argument_case{"letters_after_digits", {"10x"}, 2, "", "LAST is not a whole number: 10x"},
        argument_case{"empty", {""}, 2, "", "LAST is not a whole number: "},
        argument_case{"negative", {"-1"}, 2, "", "LAST is not a whole number: -1"},
        argument_case{"zero", {"0"}, 2, "", "LAST is not from 1 to 2147483648: 0"},
        argument_case{"above_the_domain",
                      {"2147483649"},
                      2,
                      "",
                      "LAST is not from 1 to 2147483648: 2147483649"},
        argument_case{"beyond_64_bits",
                      {"99999999999999999999999"},
                      2,
                      "",
                      "LAST is not from 1 to 2147483648: 99999999999999999999999"},
        argument_case{"two_arguments", {"1", "2"}, 2, "", "expected at most one argument"}));

}  // namespace
