// hashspread-records, walked draw by draw, against the closed-form tally: the same records at the
// same n; hashspread-spread's rows against the tally; hashspread-counts' rows against the walk;
// hashspread-spread --worst's rows and hashspread-check --worst against the test's own walk;
// what each refuses, and a lost standard output.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_process.h"
#include "hashspread.h"
#include "hashspread/linear_hash.hpp"
#include "hashspread/walk.hpp"
#include "program_hash.h"

namespace {

using hashspread::linear_hash;

// The fullest bucket's count minus the emptiest's.
template <typename counts_type>
auto spread_of(const counts_type& counts) {
  // The counts must not be empty: both iterators would then be the end, which cannot be
  // dereferenced. The result has the element type of the container, and an unsigned one cannot
  // wrap here, since the fullest is never below the emptiest.
  const auto [emptiest, fullest] = std::minmax_element(counts.begin(), counts.end());
  return *fullest - *emptiest;
}

// The test's own walk, apart from the library's: h(i) = (A·i + C) mod M, M = 2^W or the modulus
// P, each draw into h mod B; for the top bits h >> (W − K); for a window (h >> S) mod 2^K; for
// the range the r with ⌈r·M/B⌉ <= h, found among the B first values of the buckets.
struct own_walk {
  explicit own_walk(const linear_hash& walked)
      : hash(walked), value(walked.addend), counts(walked.buckets) {
    if (hash.map == hashspread::bucket_map::range) {
      // M = q·B + m, so ⌈r·M/B⌉ = r·q + ⌈r·m/B⌉: no product passes 64 bits.
      const std::uint64_t b = hash.buckets;
      std::uint64_t q = hash.modulus != 0 ? hash.modulus / b
                        : hash.word == 32 ? (std::uint64_t{1} << 32) / b
                                          : ~std::uint64_t{0} / b;
      std::uint64_t m = hash.modulus != 0 ? hash.modulus % b
                        : hash.word == 32 ? (std::uint64_t{1} << 32) % b
                                          : ~std::uint64_t{0} % b + 1;
      if (m == b) {
        ++q;
        m = 0;
      }
      for (std::uint64_t r = 0; r < b; ++r) {
        range_starts.push_back(r * q + (r * m + b - 1) / b);
      }
    }
  }
  std::uint64_t bucket() const {
    const unsigned k = std::bit_width(hash.buckets) - 1;
    switch (hash.map) {
      case hashspread::bucket_map::top_bits:
        return k == 0 ? 0 : value >> (hash.word - k);
      case hashspread::bucket_map::window:
        return k == 0 ? 0 : (value >> hash.shift) % hash.buckets;
      case hashspread::bucket_map::range:
        return static_cast<std::uint64_t>(
            std::upper_bound(range_starts.begin(), range_starts.end(), value) -
            range_starts.begin() - 1);
      case hashspread::bucket_map::remainder:
        break;
    }
    return value % hash.buckets;
  }
  void draw() {
    ++counts.at(bucket());
    if (hash.modulus == 0) {
      value = (value + hash.multiplier) & (hash.word == 64 ? ~std::uint64_t{0} : 0xffffffffU);
    } else {
      value = value < hash.modulus - hash.multiplier ? value + hash.multiplier
                                                     : value - (hash.modulus - hash.multiplier);
    }
    ++draws;
  }
  linear_hash hash{};
  std::uint64_t value = 0;
  std::uint64_t draws = 0;
  std::vector<std::uint64_t> counts{};
  std::vector<std::uint64_t> range_starts{};  // for the range: the first value of each bucket
};

// The empty first argument is the standard input the tool is given: it takes its numbers from the
// command line.
run_result run_spread_records(const std::vector<std::string>& arguments) {
  return run_program("", {.program = SPREAD_RECORDS_PROGRAM, .arguments = arguments});
}

// The string constructor takes the count first and the character second, the reverse of this
// function's order; swapped, the two would convert silently.
std::string repeat(char c, std::size_t times) { return std::string(times, c); }

// The table the tool must print for 1 … last: a row at each n whose spread is above that of
// every n before it.
std::string records_by_the_tally(std::uint64_t last) {
  std::string table = "n\tspread\n";
  // At 0 the first draw is a record already, since it leaves one bucket at 1 and the rest empty.
  double record = 0;
  for (std::uint64_t n = 1; n <= last; ++n) {
    // The tally is taken afresh at each n and shares nothing with the tool's running counts, so an
    // error carried along by the walk cannot hide in the expected table.
    const double spread = spread_of(tally(n));
    // An equal spread is no record. Up to 82242 draws the program's hash stays at a spread of at
    // most 1, so the row for n = 1 stands alone until 82243.
    if (spread > record) {
      record = spread;
      // The spread is held as a double, and std::to_string would write it with six decimals; the
      // cast leaves the whole number that the tool prints.
      table += std::to_string(n) + '\t' + std::to_string(static_cast<long long>(spread)) + '\n';
    }
  }
  return table;
}

// The table for another hash, from its own walk, draw by draw.
std::string records_by_the_walk(const linear_hash& hash, std::uint64_t last) {
  std::string table = "n\tspread\n";
  std::uint64_t record = 0;
  // One walk serves the whole table. Its counts carry over from n to n + 1, so each step costs a
  // single draw and one pass over the buckets: 300000 draws into 1000 buckets read 300 million
  // counts.
  own_walk walk(hash);
  // The check comes before the draw, so the walk stops with exactly `last` draws made and a record
  // at n = last still gets its row.
  while (walk.draws < last) {
    walk.draw();
    // The spread is compared after the draw, when walk.draws is already the n of the row. With one
    // bucket the fullest is also the emptiest, the spread stays 0 and the table is the header
    // alone.
    if (spread_of(walk.counts) > record) {
      record = spread_of(walk.counts);
      table += std::to_string(walk.draws) + '\t' + std::to_string(record) + '\n';
    }
  }
  return table;
}

TEST(spread_records, prints_the_records_that_the_tally_gives) {
  const std::uint64_t last = SPREAD_RECORDS_LAST;
  const run_result run = run_spread_records({std::to_string(last)});
  // The checks after this one read the status and the streams of a finished run, so a tool that
  // did not finish ends the test here.
  ASSERT_TRUE(run.exit.finished);
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string expected = records_by_the_tally(last);
  // Four line ends are the header and three records. This guards the test itself: with too small a
  // SPREAD_RECORDS_LAST the two tables could agree while showing next to nothing.
  ASSERT_GE(std::count(expected.begin(), expected.end(), '\n'), 4) << "too few records to show";
  // The expected table is built with '\n' alone and is converted once, here, for the comparison.
  EXPECT_EQ(run.output, with_platform_line_ends(expected));
}

struct argument_case {
  const char* name{};
  std::vector<std::string> arguments{};
  int status{};
  std::string output{};  // exactly, for status 0
  std::string error{};   // contained in standard error, for status 2
  // For another hash, the output is its own walk's table up to `walked_last`, made when the case
  // runs, not whenever the test program starts.
  std::optional<linear_hash> walked{};
  // Must repeat the LAST given in `arguments`, just as `walked` must repeat the hash its options
  // name. Nothing ties them together, so changing one alone makes the case compare two different
  // tables.
  std::uint64_t walked_last{};
};

// GoogleTest finds this by the argument's type and uses it to describe the parameter; without it,
// a failure would show the bytes of the struct.
void PrintTo(const argument_case& c, std::ostream* out) { *out << c.name; }

class spread_records_arguments : public testing::TestWithParam<argument_case> {};

TEST_P(spread_records_arguments, are_taken_or_refused_with_status_2) {
  const argument_case& c = GetParam();
  const run_result run = run_spread_records(c.arguments);
  ASSERT_TRUE(run.exit.finished);
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, c.status);
  if (c.status == 0) {
    const std::string expected =
        c.walked ? records_by_the_walk(*c.walked, c.walked_last) : c.output;
    EXPECT_EQ(run.output, with_platform_line_ends(expected));
    EXPECT_EQ(run.errors, "");
  } else {
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find(with_platform_line_ends(c.error)), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("\nusage: hashspread-records [--word W] [--multiplier A]"),
              std::string::npos);
  }
}

std::vector<argument_case> spread_records_cases() {
  std::vector<argument_case> cases = {
      argument_case{"one_draw", {"1"}, 0, "n\tspread\n1\t1\n", ""},
      argument_case{"up_to_the_first_wrap", {"82243"}, 0, "n\tspread\n1\t1\n82243\t2\n", ""},
      // One draw short of the next record: the walk makes LAST draws, not one more.
      argument_case{"one_draw_before_a_record", {"82242"}, 0, "n\tspread\n1\t1\n", ""},
      argument_case{"not_a_number", {"x"}, 2, "", "LAST is not a whole number: x"},
      argument_case{"letters_after_digits", {"10x"}, 2, "", "LAST is not a whole number: 10x"},
      argument_case{"empty", {""}, 2, "", "LAST is not a whole number: "},
      argument_case{"negative", {"-1"}, 2, "", "LAST is not a whole number: -1"},
      argument_case{"zero", {"0"}, 2, "", "LAST is not from 1 to 4294967296: 0"},
      argument_case{"above_the_period",
                    {"4294967297"},
                    2,
                    "",
                    "LAST is not from 1 to 4294967296: 4294967297"},
      argument_case{"beyond_64_bits",
                    {"99999999999999999999999"},
                    2,
                    "",
                    "LAST is not from 1 to 4294967296: 99999999999999999999999"},
      argument_case{"two_arguments", {"1", "2"}, 2, "", "expected at most one argument"},
      // Another hash, walked as it is: its records against those of its own walk.
      argument_case{"another_hash",
                    {"--multiplier", "2654435761", "--addend=3", "--buckets", "1000", "300000"},
                    0,
                    "",
                    "",
                    linear_hash{2654435761U, 3, 1000},
                    300000},
      argument_case{"an_even_multiplier",
                    {"--multiplier=52222", "--buckets=16", "100000"},
                    0,
                    "",
                    "",
                    linear_hash{52222, 94399, 16},
                    100000},
      argument_case{"no_buckets", {"--buckets", "0"}, 2, "", "--buckets is not from 1 to 65536: 0"},
      argument_case{"help_and_last", {"--help", "5"}, 2, "", "--help stands alone"},
      argument_case{"minus_nine", {"-9"}, 2, "", "LAST is not a whole number: -9"},
      argument_case{"minus_zero", {"-0"}, 2, "", "LAST is not a whole number: -0"},
      argument_case{"help_after_the_end_of_options",
                    {"--", "--help"},
                    2,
                    "",
                    "LAST is not a whole number: --help"},
      argument_case{
          "an_option_after_last", {"5", "--buckets", "3"}, 2, "", "expected at most one argument"},
      // The top bits and the 64-bit word, against the test's own walk.
      argument_case{"the_top_bits_of_a_64_bit_word",
                    {"--word", "64", "--multiplier", "11400714819323198485", "--addend", "0",
                     "--top-bits", "10", "300000"},
                    0,
                    "",
                    "",
                    hashspread::top_bits_hash(11400714819323198485U, 0, 10, 64),
                    300000},
      argument_case{"the_top_bits_of_a_32_bit_word",
                    {"--top=4", "--multiplier=2654435769", "--addend=7", "200000"},
                    0,
                    "",
                    "",
                    hashspread::top_bits_hash(2654435769U, 7, 4),
                    200000},
      argument_case{"h_mod_b_in_a_64_bit_word",
                    {"--w=64", "--multiplier", "18446744073709551557", "--addend",
                     "18446744073709551615", "--buckets", "1000", "100000"},
                    0,
                    "",
                    "",
                    linear_hash{18446744073709551557U, 18446744073709551615U, 1000, 64},
                    100000},
      argument_case{"the_program_hash_in_a_64_bit_word",
                    {"--word", "64", "100000"},
                    0,
                    "",
                    "",
                    linear_hash{52223, 94399, 10, 64},
                    100000},
      // No top bits: one bucket, whose spread is 0 at every draw, in both words.
      argument_case{"no_top_bits",
                    {"--top-bits", "0", "65"},
                    0,
                    "",
                    "",
                    hashspread::top_bits_hash(52223, 94399, 0),
                    65},
      argument_case{"no_top_bits_in_a_64_bit_word",
                    {"--word", "64", "--top-bits", "0", "65"},
                    0,
                    "",
                    "",
                    hashspread::top_bits_hash(52223, 94399, 0, 64),
                    65},
      argument_case{"no_last_in_a_64_bit_word",
                    {"--word", "64", "0"},
                    2,
                    "",
                    "LAST is not from 1 to 18446744073709551615: 0"},
      argument_case{"beyond_64_bits_in_a_64_bit_word",
                    {"--word", "64", "18446744073709551616"},
                    2,
                    "",
                    "LAST is not from 1 to 18446744073709551615: 18446744073709551616"},
      argument_case{"past_the_period_with_the_top_bits",
                    {"--top-bits", "3", "4294967297"},
                    2,
                    "",
                    "LAST is not from 1 to 4294967296: 4294967297"},
      argument_case{"buckets_and_top_bits",
                    {"--buckets", "16", "--top-bits", "4", "10"},
                    2,
                    "",
                    "hashspread-records: --buckets and --top-bits exclude each other"},
      // --worst is hashspread-spread's and hashspread-check's alone: unknown here, as any other.
      argument_case{"worst_is_unknown",
                    {"--worst", "10"},
                    2,
                    "",
                    "hashspread-records: unknown option: --worst\n"},
      argument_case{"worst_abbreviated_is_unknown",
                    {"--wors", "10"},
                    2,
                    "",
                    "hashspread-records: unknown option: --wors\n"}};
#ifdef SPREAD_RECORDS_WHOLE_DOMAIN
  // Every draw there is, walked one by one: a few seconds where the tool runs natively.
  const std::string to_11 =
      "n\tspread\n1\t1\n82243\t2\n164485\t3\n246728\t4\n1644856\t5\n2631770\t6\n"
      "3618684\t7\n5510269\t8\n6497183\t9\n7484097\t10\n196807091\t11\n";
  const std::string to_12 = to_11 + "1483413919\t12\n";
  const std::string to_13 = to_12 + "2126717333\t13\n";
  cases.push_back(argument_case{"the_whole_domain", {"2147483648"}, 0, to_13, ""});
  // Walks on every core that end at a record or one draw short of it: the last part's last n is
  // walked and printed, and nothing past LAST.
  cases.push_back(argument_case{"ending_at_a_record", {"1483413919"}, 0, to_12, ""});
  cases.push_back(argument_case{"ending_one_short_of_a_record", {"1483413918"}, 0, to_11, ""});
  cases.push_back(argument_case{"ending_at_the_last_record", {"2126717333"}, 0, to_13, ""});
  cases.push_back(
      argument_case{"ending_one_short_of_the_last_record", {"2126717332"}, 0, to_12, ""});
  // Without LAST, the program's hash walks its domain, to 2^31, and another hash its period, to
  // 2^32: past 2^31 the program's hash has a record at 2770020747, six buckets one at 3293002902.
  cases.push_back(argument_case{"no_last_for_the_program_hash", {}, 0, to_13, ""});
  cases.push_back(argument_case{"no_last_for_another_hash",
                                {"--buckets", "6"},
                                0,
                                "n\tspread\n1\t1\n246729\t2\n740186\t3\n1151400\t4\n4523356\t5\n"
                                "8388769\t6\n307341455\t7\n1639346325\t8\n3293002902\t9\n",
                                ""});
  // Past 2^28 draws the walk goes on every core: the top bits of a 64-bit word there, against
  // the test's own walk.
  cases.push_back(argument_case{"the_top_bits_of_a_64_bit_word_on_every_core",
                                {"--word=64", "--multiplier=11400714819323198485", "--addend=12345",
                                 "--top-bits=2", "268500000"},
                                0,
                                "",
                                "",
                                hashspread::top_bits_hash(11400714819323198485U, 12345, 2, 64),
                                268500000});
  // The whole period of another hash: one bucket, whose spread stays 0.
  cases.push_back(argument_case{
      "the_whole_period_of_another_hash", {"--buckets", "1", "4294967296"}, 0, "n\tspread\n", ""});
#endif
  return cases;
}

// Without a name generator GoogleTest numbers these tests, so a case inserted in the middle shifts
// the numbers after it; the case's own name appears through PrintTo.
INSTANTIATE_TEST_SUITE_P(table, spread_records_arguments,
                         testing::ValuesIn(spread_records_cases()));

// The row spread_at must print for n.
std::string row(std::uint64_t n) {
  // For n = 25 the draws of the program's hash go through the ten buckets twice and then into five
  // of them once more, so the counts are 3 and 2 and the row is 25, a tab and 1. For n = 0 the
  // spread is 0.
  return std::to_string(n) + '\t' + std::to_string(static_cast<long long>(spread_of(tally(n)))) +
         '\n';
}

// The multiplier, the addend and the buckets, in that order; the cases that use it must pass the
// same three as options. The multiplier is odd and 16 divides 2^32, so 16 draws in a row fill each
// bucket once: 100000 draws are 6250 full rounds, spread 0, while 1000 leave 8 over, spread 1.
const linear_hash golden_16{2654435769U, 0, 16};

// A row of spread_at for another hash, from its tally (checked on its own in linear_hash_test).
std::string spread_row(const linear_hash& hash, std::uint64_t n) {
  // This serves the rows far out as well: at n = 4294967296 a walk draw by draw would need as many
  // steps for a single line of the test.
  return std::to_string(n) + '\t' + std::to_string(spread_of(hashspread::counts(hash, n))) + '\n';
}

// The same row from the test's own walk.
std::string own_spread_row(const linear_hash& hash, std::uint64_t n) {
  // Each call walks from the first draw again, so a case with rows at 1000 and 1000000 makes
  // 1001000 draws in total. The n must therefore stay small enough to walk.
  own_walk walk(hash);
  // For n = 0 no draw is made, and the spread of the untouched counts is 0.
  while (walk.draws < n) {
    walk.draw();
  }
  return std::to_string(n) + '\t' + std::to_string(spread_of(walk.counts)) + '\n';
}

// Four top bits make 16 buckets. The values 0, 2654435769 and 1013904242 come first, and shifted
// right by 28 they fall into buckets 0, 9 and 3. The matching case gives the bits as --t, an
// abbreviation.
const linear_hash golden_32_top_4 = hashspread::top_bits_hash(2654435769U, 0, 4);
// The fourth number is the word. The first values are 1, 11400714819323198486 and, after wrapping
// at 2^64, 4354685564936845355, so the buckets are 1, 486 and 355; without the wrap the third
// would be 971.
const linear_hash golden_64_mod_1000{11400714819323198485U, 1, 1000, 64};

struct spread_at_case {
  const char* name{};
  std::string input{};
  std::string output{};  // exactly
  // 0 for answered, 1 for input that cannot be read, 2 for a refused line; the test picks the
  // expected message by it.
  int status{};
  int refused_line{};  // for status 2: the line the message names
  // A pipe carries `input` to the tool. The case with a directory leaves `input` empty, since
  // there the reading itself is what fails.
  input_source source = input_source::pipe;
  std::vector<std::string> arguments{};  // the hash's options
};

void PrintTo(const spread_at_case& c, std::ostream* out) { *out << c.name; }

class spread_at_lines : public testing::TestWithParam<spread_at_case> {};

TEST_P(spread_at_lines, are_answered_or_refused_with_status_2) {
  const spread_at_case& c = GetParam();
  // Decided before the launch, so no child is started for a case the platform cannot set up.
  if (c.source == input_source::directory && platform_is_windows) {
    GTEST_SKIP() << "Windows cannot give a directory as standard input";
  }
  const run_result run = run_program(
      c.input, {.input = c.source, .program = SPREAD_AT_PROGRAM, .arguments = c.arguments});
  ASSERT_TRUE(run.exit.finished);
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, c.status);
  // Compared whatever the status, because lines are answered as they come: for "1\nx\n2\n" the row
  // for 1 must be there and the row for 2 must not.
  EXPECT_EQ(run.output, with_platform_line_ends(c.output));
  // Standard error is compared as a whole in each branch, so a failed read or a refused line
  // prints its one message and no usage after it, unlike a refused option.
  switch (c.status) {
    case 0:
      EXPECT_EQ(run.errors, "");
      break;
    case 1:
      EXPECT_EQ(run.errors,
                with_platform_line_ends("hashspread-spread: cannot read standard input\n"));
      break;
    default:
      // Lines are counted from 1, and the message names the line without repeating its text: a
      // line of a megabyte gets the same short message as a single letter.
      EXPECT_EQ(run.errors, with_platform_line_ends("hashspread-spread: line " +
                                                    std::to_string(c.refused_line) +
                                                    " is not a whole number from 0 to "
                                                    "4294967296\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    table, spread_at_lines,
    testing::Values(
        spread_at_case{"nothing", "", "", 0},
        spread_at_case{"several_lines", "0\n1\n25\n82243\n", row(0) + row(1) + row(25) + row(82243),
                       0},
        spread_at_case{"no_final_line_end", "5\n7", row(5) + row(7), 0},
        spread_at_case{"the_whole_domain", "2147483648\n", row(2147483648), 0},
        spread_at_case{"every_digit", "1234567890\n9\n", row(1234567890) + row(9), 0},
        spread_at_case{"leading_zeros_of_any_length", repeat('0', 40) + "25\n", row(25), 0},
        // Past the program's domain, the draws go on to the end of the period.
        spread_at_case{"past_the_program_domain", "2147483649\n4294967296\n",
                       spread_row(program_hash, 2147483649) + spread_row(program_hash, 4294967296),
                       0},
        spread_at_case{"past_the_period", "4294967297\n", "", 2, 1},
        spread_at_case{
            "another_hash",
            "0\n1000\n100000\n",
            spread_row(golden_16, 0) + spread_row(golden_16, 1000) + spread_row(golden_16, 100000),
            0,
            0,
            input_source::pipe,
            {"--multiplier=2654435769", "--addend", "0", "--buckets", "16"}},
        spread_at_case{
            "the_top_bits_of_a_32_bit_word",
            "1000\n1000000\n",
            own_spread_row(golden_32_top_4, 1000) + own_spread_row(golden_32_top_4, 1000000),
            0,
            0,
            input_source::pipe,
            {"--multiplier=2654435769", "--addend", "0", "--t", "4"}},
        spread_at_case{
            "h_mod_b_in_a_64_bit_word",
            "1000\n300000\n",
            own_spread_row(golden_64_mod_1000, 1000) + own_spread_row(golden_64_mod_1000, 300000),
            0,
            0,
            input_source::pipe,
            {"--w", "64", "--multiplier=11400714819323198485", "--addend", "1", "--buckets",
             "1000"}},
        spread_at_case{"a_megabyte_of_digits", repeat('9', 1 << 20) + "\n", "", 2, 1},
        spread_at_case{"a_long_line_holding_two_numbers", repeat('0', 35) + "2 25\n", "", 2, 1},
        spread_at_case{"an_empty_line", "\n", "", 2, 1}, spread_at_case{"a_sign", "+1\n", "", 2, 1},
        spread_at_case{"a_blank_first", " 1\n", "", 2, 1},
        spread_at_case{"letters_after_digits", "25x\n", "", 2, 1},
        // The characters on either side of the digits are no digits.
        spread_at_case{"a_slash_after_digits", "1/\n", "", 2, 1},
        spread_at_case{"a_colon_after_digits", "1:\n", "", 2, 1},
        spread_at_case{"nothing_after_a_refused_line", "1\nx\n2\n", row(1), 2, 2},
        spread_at_case{"a_refusal_names_its_line", "1\n2\n3x\n4\n", row(1) + row(2), 2, 3},
        spread_at_case{"a_directory_as_input", "", "", 1, 0, input_source::directory},
        // With --worst, the same lines are read and refused alike.
        spread_at_case{"worst_rows_then_a_refused_line",
                       "0\n1\nx\n2\n",
                       "0\t0\t0\n1\t1\t1\n",
                       2,
                       3,
                       input_source::pipe,
                       {"--worst"}},
        spread_at_case{
            "worst_past_the_period", "4294967297\n", "", 2, 1, input_source::pipe, {"--worst"}},
        spread_at_case{"worst_an_empty_line", "\n", "", 2, 1, input_source::pipe, {"--worst"}},
        spread_at_case{
            "worst_a_directory_as_input", "", "", 1, 0, input_source::directory, {"--worst"}},
        // --w, --wo and --wor are --word, as before --worst came.
        spread_at_case{"wor_is_the_word",
                       "1000\n",
                       own_spread_row(golden_64_mod_1000, 1000),
                       0,
                       0,
                       input_source::pipe,
                       {"--wor=64", "--multiplier=11400714819323198485", "--addend", "1",
                        "--buckets", "1000"}}),
    [](const testing::TestParamInfo<spread_at_case>& info) { return info.param.name; });

// hashspread-spread takes its numbers from standard input and no argument but its options,
// and answers --help and --version without reading: the input is left open here, so a tool
// that read would wait for it.
struct spread_argument_case {
  const char* name{};
  std::vector<std::string> arguments{};
  int status{};
  std::string starts{};  // what standard output (status 0) or standard error (status 2) starts with
};

void PrintTo(const spread_argument_case& c, std::ostream* out) { *out << c.name; }

class spread_arguments : public testing::TestWithParam<spread_argument_case> {};

const std::string usage_line =
    "usage: hashspread-spread [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits "
    "K]\n";

TEST_P(spread_arguments, are_answered_or_refused_without_reading) {
  const spread_argument_case& c = GetParam();
  child_process child({.program = SPREAD_AT_PROGRAM, .arguments = c.arguments});
  const exit_report exit = child.wait_for_exit();
  ASSERT_TRUE(exit.finished) << "waited for standard input";
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, c.status);
  const std::string starts = with_platform_line_ends(c.starts);
  const std::string usage = with_platform_line_ends("\n" + usage_line);
  if (c.status == 0) {
    EXPECT_EQ(child.output().rfind(starts, 0), 0U) << child.output();
    EXPECT_EQ(child.errors(), "");
  } else {
    EXPECT_EQ(child.output(), "");
    EXPECT_EQ(child.errors().rfind(starts, 0), 0U) << child.errors();
    EXPECT_NE(child.errors().find(usage), std::string::npos) << child.errors();
  }
}

// The line end at the close makes the message complete: a prefix without it would also accept a
// longer sentence.
const std::string alone = "hashspread-spread: --help stands alone, without other arguments\n";
// Ends just before the offending word. The cases add the first operand and a line end, so "x",
// "y", "z" must be reported as x alone.
const std::string no_arguments = "hashspread-spread: expected no arguments, but got ";

INSTANTIATE_TEST_SUITE_P(
    table, spread_arguments,
    testing::Values(
        spread_argument_case{"help", {"--help"}, 0, usage_line},
        spread_argument_case{"short_help", {"-h"}, 0, usage_line},
        spread_argument_case{"help_abbreviated", {"--he"}, 0, usage_line},
        spread_argument_case{
            "version", {"--version"}, 0, "hashspread-spread " HASHSPREAD_VERSION "\n"},
        spread_argument_case{"version_and_more",
                             {"--version", "x"},
                             2,
                             "hashspread-spread: --version stands alone, without other arguments"},
        spread_argument_case{"a_word", {"x"}, 2, no_arguments + "x\n"},
        spread_argument_case{"a_number", {"25"}, 2, no_arguments + "25\n"},
        spread_argument_case{"three_words", {"x", "y", "z"}, 2, no_arguments + "x\n"},
        spread_argument_case{"help_and_more", {"--help", "x"}, 2, alone},
        spread_argument_case{"help_after_an_option", {"--buckets=3", "--help"}, 2, alone},
        spread_argument_case{"help_in_a_cluster", {"-hx"}, 2, alone},
        spread_argument_case{"help_twice_in_a_cluster", {"-hh"}, 2, alone},
        spread_argument_case{"help_given_a_value",
                             {"--help=3"},
                             2,
                             "hashspread-spread: --help takes no value: --help=3\n"},
        spread_argument_case{"help_abbreviated_given_a_value",
                             {"--he=3"},
                             2,
                             "hashspread-spread: --help takes no value: --he=3\n"},
        // An empty name is the start of every option's.
        spread_argument_case{
            "an_empty_option_name", {"--=3"}, 2, "hashspread-spread: ambiguous option: --=3\n"},
        spread_argument_case{
            "unknown_in_a_cluster", {"-xy"}, 2, "hashspread-spread: unknown option: -x\n"},
        spread_argument_case{
            "an_abbreviated_option_then_a_word", {"--mult=5", "x"}, 2, no_arguments + "x\n"},
        // The digits on either end are negative numbers, operands, not options.
        spread_argument_case{"minus_zero", {"-0"}, 2, no_arguments + "-0\n"},
        spread_argument_case{"minus_nine", {"-9"}, 2, no_arguments + "-9\n"},
        spread_argument_case{
            "help_after_the_end_of_options", {"--", "--help"}, 2, no_arguments + "--help\n"},
        spread_argument_case{"worst_and_a_number", {"--worst", "25"}, 2, no_arguments + "25\n"},
        spread_argument_case{
            "worst_after_the_end_of_options", {"--", "--worst"}, 2, no_arguments + "--worst\n"},
        spread_argument_case{"worst_twice",
                             {"--worst", "--wors"},
                             2,
                             "hashspread-spread: an option given twice: --worst\n"},
        spread_argument_case{"worst_given_a_value",
                             {"--worst=1"},
                             2,
                             "hashspread-spread: --worst takes no value: --worst=1\n"},
        spread_argument_case{"worst_abbreviated_given_a_value",
                             {"--wors=1"},
                             2,
                             "hashspread-spread: --worst takes no value: --wors=1\n"},
        spread_argument_case{"help_after_worst", {"--worst", "--help"}, 2, alone},
        // The prefixes of both --word and --worst are --word's, which needs its value.
        spread_argument_case{
            "w_without_its_value", {"--w"}, 2, "hashspread-spread: --word needs a value\n"},
        spread_argument_case{
            "wo_without_its_value", {"--wo"}, 2, "hashspread-spread: --word needs a value\n"},
        spread_argument_case{"wor_given_twice",
                             {"--wor", "64", "--w=32"},
                             2,
                             "hashspread-spread: an option given twice: --word\n"},
        spread_argument_case{"w_given_no_word",
                             {"--w", "--worst"},
                             2,
                             "hashspread-spread: --word is not 32 or 64: --worst\n"}),
    [](const testing::TestParamInfo<spread_argument_case>& info) { return info.param.name; });

// hashspread-spread --worst: for each n, the largest spread after any of the first m draws,
// m = 0 … n, and the least m that reaches it. Against the test's own walk on both sides of the n
// where the library leaves its walk for its pair tables (32·B² + 512: 640 at 2 buckets, 3712 at
// 10, 8704 at 16, 131584 at 64), and known answers where no walk reaches.
std::string own_worst_row(const linear_hash& hash, std::uint64_t n) {
  own_walk walk(hash);
  std::uint64_t worst = 0;
  std::uint64_t first = 0;
  while (walk.draws < n) {
    walk.draw();
    if (spread_of(walk.counts) > worst) {
      worst = spread_of(walk.counts);
      first = walk.draws;
    }
  }
  return std::to_string(n) + '\t' + std::to_string(worst) + '\t' + std::to_string(first) + '\n';
}

struct worst_at_case {
  const char* name{};
  std::vector<std::string> arguments{};
  std::vector<std::uint64_t> lines{};   // the n of the input, one a line
  std::optional<linear_hash> walked{};  // the rows from the test's own walk of this hash
  std::string output{};                 // or these, known without a walk
};

void PrintTo(const worst_at_case& c, std::ostream* out) { *out << c.name; }

class worst_at_lines : public testing::TestWithParam<worst_at_case> {};

TEST_P(worst_at_lines, are_the_worst_spread_and_its_first_n) {
  const worst_at_case& c = GetParam();
  std::string input;
  std::string expected = c.output;
  for (const std::uint64_t n : c.lines) {
    input += std::to_string(n) + '\n';
    if (c.walked) {
      expected += own_worst_row(*c.walked, n);
    }
  }
  const run_result run =
      run_program(input, {.program = SPREAD_AT_PROGRAM, .arguments = c.arguments});
  ASSERT_TRUE(run.exit.finished);
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, 0);
  EXPECT_EQ(run.output, with_platform_line_ends(expected));
  EXPECT_EQ(run.errors, "");
}

constexpr std::uint64_t golden_32 = 2654435769U;
constexpr std::uint64_t golden_64 = 11400714819323198485U;
constexpr std::uint64_t largest_64 = 18446744073709551615U;

INSTANTIATE_TEST_SUITE_P(
    table, worst_at_lines,
    testing::Values(
        // 82243: the second record of the program's hash, where the spread first reaches 2.
        worst_at_case{"the_program_hash",
                      {"--worst"},
                      {0, 1, 2, 25, 3712, 3713, 20000, 82242, 82243, 100000},
                      program_hash},
        worst_at_case{"lines_in_any_order", {"--worst"}, {82243, 0, 20000, 1}, program_hash},
        worst_at_case{"the_program_hash_in_a_64_bit_word",
                      {"--worst", "--word", "64"},
                      {1, 3713, 20000},
                      linear_hash{52223, 94399, 10, 64}},
        worst_at_case{"two_buckets_after_the_hash_options",
                      {"--multiplier=2654435769", "--addend=0", "--buckets=2", "--worst"},
                      {0, 1, 2, 640, 641, 5000, 20000},
                      linear_hash{golden_32, 0, 2}},
        worst_at_case{"sixty_four_buckets_of_a_64_bit_word",
                      {"--worst", "--word", "64", "--multiplier", "11400714819323198485",
                       "--addend", "12345", "--buckets", "64"},
                      {1, 1000, 131584, 131585, 140000},
                      linear_hash{golden_64, 12345, 64, 64}},
        worst_at_case{"the_top_4_bits_of_a_32_bit_word",
                      {"--worst", "--top-bits", "4", "--multiplier", "2654435769", "--addend", "7"},
                      {0, 1, 8704, 8705, 20000},
                      hashspread::top_bits_hash(golden_32, 7, 4)},
        // Abbreviated: --wors is --worst, --wo still --word.
        worst_at_case{
            "the_top_4_bits_of_a_64_bit_word_abbreviated",
            {"--wors", "--wo", "64", "--multiplier=11400714819323198485", "--addend=0", "--t=4"},
            {8705, 20000},
            hashspread::top_bits_hash(golden_64, 0, 4, 64)},
        worst_at_case{"an_even_multiplier",
                      {"--worst", "--multiplier", "52222", "--buckets", "10"},
                      {3712, 3713, 20000},
                      linear_hash{52222, 94399, 10}},
        worst_at_case{"one_bucket",
                      {"--worst", "--buckets", "1"},
                      {0, 1, 20000},
                      linear_hash{52223, 94399, 1}},
        // One bucket has no spread at any n; A = 0 draws one bucket every time, so the spread
        // after m draws is m; h(i) = i has its top bit 0 for the first half of the word's values,
        // so the spread of the top bit climbs to half of them, then falls.
        worst_at_case{"no_top_bits_of_a_64_bit_word",
                      {"--worst", "--word", "64", "--top-bits", "0"},
                      {0, 5, largest_64},
                      std::nullopt,
                      "0\t0\t0\n5\t0\t0\n18446744073709551615\t0\t0\n"},
        worst_at_case{
            "a_multiplier_of_0",
            {"--worst", "--multiplier", "0"},
            {0, 1, 20000, 4294967296},
            std::nullopt,
            "0\t0\t0\n1\t1\t1\n20000\t20000\t20000\n4294967296\t4294967296\t4294967296\n"},
        worst_at_case{
            "a_multiplier_of_0_in_a_64_bit_word",
            {"--worst", "--word", "64", "--multiplier", "0", "--addend", "5", "--top-bits", "6"},
            {largest_64},
            std::nullopt,
            "18446744073709551615\t18446744073709551615\t18446744073709551615\n"},
        worst_at_case{"the_top_bit_of_i",
                      {"--worst", "--multiplier", "1", "--addend", "0", "--top-bits", "1"},
                      {4294967296},
                      std::nullopt,
                      "4294967296\t2147483648\t2147483648\n"},
        worst_at_case{
            "the_top_bit_of_i_in_a_64_bit_word",
            {"--worst", "--word", "64", "--multiplier", "1", "--addend", "0", "--top-bits", "1"},
            {largest_64},
            std::nullopt,
            "18446744073709551615\t9223372036854775808\t9223372036854775808\n"}),
    [](const testing::TestParamInfo<worst_at_case>& info) { return info.param.name; });

// hashspread-check --worst: the library's worst spread and its first n against the tool's own
// walk from draw 0. Its result line, the threads and seconds aside, or its refusal.
struct check_worst_case {
  const char* name{};
  std::vector<std::string> arguments{};
  int status{};
  std::string text{};  // standard output without threads and seconds (status 0), or what
                       // standard error starts with (status 2)
};

void PrintTo(const check_worst_case& c, std::ostream* out) { *out << c.name; }

class check_worst : public testing::TestWithParam<check_worst_case> {};

// " on 12 threads in 3 s: " as " on T threads in S s: ".
std::string without_threads_and_seconds(std::string text) {
  const std::size_t on = text.find(" on ");
  const std::size_t colon = text.find(" s: ", on);
  if (on != std::string::npos && colon != std::string::npos) {
    text.replace(on, colon - on, " on T threads in S");
  }
  return text;
}

TEST_P(check_worst, matches_or_is_refused) {
  const check_worst_case& c = GetParam();
  const run_result run = run_program("", {.program = CHECK_PROGRAM, .arguments = c.arguments});
  ASSERT_TRUE(run.exit.finished);
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, c.status);
  if (c.status == 0) {
    EXPECT_EQ(without_threads_and_seconds(run.output), with_platform_line_ends(c.text));
    EXPECT_EQ(run.errors, "");
  } else {
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors.rfind(with_platform_line_ends(c.text), 0), 0U) << run.errors;
    EXPECT_NE(run.errors.find(with_platform_line_ends(
                  "\nusage: hashspread-check [--word W] [--multiplier A] [--addend C] [--buckets "
                  "B | --top-bits K]\n                        [--worst] [FIRST LAST]\n")),
              std::string::npos)
        << run.errors;
  }
}

std::string worst_matched(std::uint64_t first, std::uint64_t last) {
  return "checked " + std::to_string(last - first + 1) + " n from " + std::to_string(first) +
         " to " + std::to_string(last) +
         " on T threads in S s: every worst spread matched the draw-by-draw reference\n";
}

INSTANTIATE_TEST_SUITE_P(
    table, check_worst,
    testing::Values(
        // The program's hash: --worst alone chooses no other.
        check_worst_case{"the_program_hash", {"--worst", "0", "20000"}, 0, worst_matched(0, 20000)},
        // The walk starts at draw 0 whatever FIRST: from 8000 on, past where the tables start.
        check_worst_case{"the_top_4_bits_of_a_64_bit_word_from_8000",
                         {"--worst", "--word", "64", "--multiplier", "11400714819323198485",
                          "--addend", "0", "--top-bits", "4", "8000", "20000"},
                         0,
                         worst_matched(8000, 20000)},
        check_worst_case{"sixty_four_buckets_across_the_tables",
                         {"--worst", "--multiplier", "2654435769", "--addend", "0", "--buckets",
                          "64", "131500", "131700"},
                         0,
                         worst_matched(131500, 131700)},
        check_worst_case{"the_word_abbreviated",
                         {"--wo", "64", "--worst", "0", "5000"},
                         0,
                         worst_matched(0, 5000)},
        // Without FIRST LAST, 0 to 2^24: one bucket, whose worst spread costs the library nothing.
        check_worst_case{
            "the_default_range", {"--worst", "--buckets", "1"}, 0, worst_matched(0, 16777216)},
        // The walk from draw 0 goes to 2^32 at most, in either word.
        check_worst_case{"last_past_the_walk",
                         {"--worst", "0", "4294967297"},
                         2,
                         "hashspread-check: LAST is above 4294967296: 4294967297\n"},
        check_worst_case{"last_past_the_walk_in_a_64_bit_word",
                         {"--worst", "--word", "64", "4294967296", "4294967297"},
                         2,
                         "hashspread-check: LAST is above 4294967296: 4294967297\n"},
        check_worst_case{"first_above_last",
                         {"--worst", "9", "8"},
                         2,
                         "hashspread-check: FIRST is above LAST\n"},
        check_worst_case{"one_operand",
                         {"--worst", "5"},
                         2,
                         "hashspread-check: expected no arguments or two, FIRST and LAST\n"},
        check_worst_case{"first_not_a_number",
                         {"--worst", "x", "5"},
                         2,
                         "hashspread-check: FIRST is not a whole number: x\n"},
        check_worst_case{"worst_twice",
                         {"--worst", "--buckets", "3", "--worst"},
                         2,
                         "hashspread-check: an option given twice: --worst\n"},
        check_worst_case{"worst_given_a_value",
                         {"--worst=0", "0", "5"},
                         2,
                         "hashspread-check: --worst takes no value: --worst=0\n"}),
    [](const testing::TestParamInfo<check_worst_case>& info) { return info.param.name; });

// counts_at: each line's n and the counts of the hash the options name, against the walk of that
// hash; what it refuses, with status 2 and its usage.
std::string counts_row(const linear_hash& hash, std::uint64_t n) {
  // Uses the library's own walk, so these rows show that the tool prints what the library counts;
  // own_counts_row is the check that stands apart from the library.
  hashspread::walk walk(hash);
  walk.walk_to(n);
  std::string line = std::to_string(n);
  // The counts follow in bucket order with a tab before each, so a row for B buckets has B + 1
  // fields and no tab at its end.
  for (const std::uint64_t count : walk.counts()) {
    line += '\t' + std::to_string(count);
  }
  return line + '\n';
}

// The same row from the test's own walk.
std::string own_counts_row(const linear_hash& hash, std::uint64_t n) {
  // Starts from the first draw on each call, like own_spread_row, and visits n values one by one.
  // For the largest n the cases write the counts out instead.
  own_walk walk(hash);
  while (walk.draws < n) {
    walk.draw();
  }
  // The layout must stay the same as in counts_row, as both are compared with the output of the
  // same tool.
  std::string line = std::to_string(n);
  for (const std::uint64_t count : walk.counts) {
    line += '\t' + std::to_string(count);
  }
  return line + '\n';
}

// Ten top bits are 1024 buckets, found by shifting right by 54. The first draw, 0, goes to bucket
// 0 and the second, 11400714819323198485, to bucket 632.
const linear_hash golden_64_top_10 = hashspread::top_bits_hash(11400714819323198485U, 0, 10, 64);
// Adding 2^64 − 1 is the same as subtracting 1, so the values count down from 2^64 − 1 and the
// buckets from 65535. Three draws fill the last three buckets once; 70000 draws fill all 65536
// once and the last 4464 a second time.
const linear_hash widest_64{18446744073709551615U, 18446744073709551615U, 65536, 64};
// The same countdown in the 32-bit word, but by the top bits neighbouring values share a bucket:
// the first 65536 of 70000 draws all land in bucket 65535 and the other 4464 in bucket 65534.
const linear_hash widest_top_16 =
    hashspread::top_bits_hash(4294967295U, 4294967295U, hashspread::most_top_bits);

struct counts_at_case {
  const char* name{};
  std::vector<std::string> arguments{};
  std::string input{};
  std::string output{};
  int status{};
  std::string error{};  // what standard error starts with, for status 2
};

void PrintTo(const counts_at_case& c, std::ostream* out) { *out << c.name; }

class counts_at_lines : public testing::TestWithParam<counts_at_case> {};

TEST_P(counts_at_lines, are_answered_or_refused_with_status_2) {
  const counts_at_case& c = GetParam();
  const run_result run =
      run_program(c.input, {.program = COUNTS_AT_PROGRAM, .arguments = c.arguments});
  ASSERT_TRUE(run.exit.finished);
  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.status, c.status);
  // Stands outside the branches because rows printed before a refusal count too: in the case with
  // 1 and 4294967297, the row for 1 has to be written although the run ends with status 2.
  EXPECT_EQ(run.output, with_platform_line_ends(c.output));
  if (c.status == 0) {
    EXPECT_EQ(run.errors, "");
  } else {
    // Only the beginning is compared, so a case decides by the length of its `error` how much is
    // pinned: up to the end of the message, or on into the usage.
    EXPECT_EQ(run.errors.rfind(with_platform_line_ends(c.error), 0), 0U) << run.errors;
  }
}

const std::string counts_usage =
    "\nusage: hashspread-counts [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits "
    "K]\n";

INSTANTIATE_TEST_SUITE_P(
    table, counts_at_lines,
    testing::Values(
        counts_at_case{"the_program_hash",
                       {},
                       "0\n25\n82243\n",
                       counts_row(program_hash, 0) + counts_row(program_hash, 25) +
                           "82243\t8224\t8224\t8225\t8224\t8224\t8224\t8224\t8224\t8224\t8226\n",
                       0},
        // The whole period: a multiplier that is odd draws every value once.
        counts_at_case{"the_whole_period",
                       {},
                       "4294967296\n",
                       "4294967296\t429496730\t429496730\t429496730\t429496730\t429496730\t"
                       "429496730\t429496729\t429496729\t429496729\t429496729\n",
                       0},
        counts_at_case{"options_apart_and_with_equals",
                       {"--multiplier", "2654435769", "--addend=0", "--buckets=16"},
                       "1000\n100000\n",
                       counts_row(golden_16, 1000) + counts_row(golden_16, 100000),
                       0},
        counts_at_case{"one_bucket", {"--buckets", "1"}, "5\n", "5\t5\n", 0},
        counts_at_case{
            "the_largest_values",
            {"--multiplier", "4294967295", "--addend", "4294967295", "--buckets", "65536"},
            "3\n",
            counts_row({4294967295U, 4294967295U, 65536}, 3),
            0},
        counts_at_case{"past_the_period",
                       {},
                       "1\n4294967297\n",
                       counts_row(program_hash, 1),
                       2,
                       "hashspread-counts: line 2 is not a whole number from 0 to 4294967296\n"},
        counts_at_case{"no_buckets",
                       {"--buckets", "0"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: --buckets is not from 1 to 65536: 0" + counts_usage},
        counts_at_case{"too_many_buckets",
                       {"--buckets=65537"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: --buckets is not from 1 to 65536: 65537" + counts_usage},
        counts_at_case{"a_multiplier_past_32_bits",
                       {"--multiplier", "4294967296"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: --multiplier is not from 0 to 4294967295: 4294967296" +
                           counts_usage},
        counts_at_case{"an_addend_that_is_no_number",
                       {"--addend", "7x"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: --addend is not a whole number: 7x" + counts_usage},
        counts_at_case{"an_option_twice",
                       {"--buckets", "3", "--buckets=4"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: an option given twice: --buckets" + counts_usage},
        counts_at_case{"an_unknown_option",
                       {"--seed", "1"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: unknown option: --seed" + counts_usage},
        counts_at_case{"an_option_without_its_value",
                       {"--buckets"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: --buckets needs a value" + counts_usage},
        counts_at_case{"an_argument",
                       {"25"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: expected no arguments, but got 25" + counts_usage},
        // The top bits and the 64-bit word, against the test's own walk.
        counts_at_case{"the_top_bits_of_a_64_bit_word",
                       {"--word", "64", "--multiplier", "11400714819323198485", "--addend", "0",
                        "--top-bits", "10"},
                       "0\n1000\n100000\n",
                       own_counts_row(golden_64_top_10, 0) +
                           own_counts_row(golden_64_top_10, 1000) +
                           own_counts_row(golden_64_top_10, 100000),
                       0},
        counts_at_case{"the_largest_values_of_a_64_bit_word",
                       {"--multiplier=18446744073709551615", "--addend=18446744073709551615",
                        "--buckets=65536", "--word=64"},
                       "3\n70000\n",
                       own_counts_row(widest_64, 3) + own_counts_row(widest_64, 70000),
                       0},
        counts_at_case{"sixteen_top_bits",
                       {"--top-bits", "16", "--multiplier", "4294967295", "--addend", "4294967295"},
                       "70000\n",
                       own_counts_row(widest_top_16, 70000),
                       0},
        counts_at_case{"no_top_bits", {"--top-bits=0"}, "5\n", "5\t5\n", 0},
        counts_at_case{"no_top_bits_of_a_64_bit_word",
                       {"--word", "64", "--top-bits=0"},
                       "4294967297\n",
                       "4294967297\t4294967297\n",
                       0},
        counts_at_case{"the_program_hash_in_a_named_32_bit_word",
                       {"--word", "32"},
                       "82243\n",
                       "82243\t8224\t8224\t8225\t8224\t8224\t8224\t8224\t8224\t8224\t8226\n",
                       0},
        // h(i) = i: the top bit is 0 for the first 2^63 draws, 1 for the rest.
        counts_at_case{"the_largest_n_of_a_64_bit_word",
                       {"--word", "64", "--multiplier", "1", "--addend", "0", "--top-bits", "1"},
                       "18446744073709551615\n",
                       "18446744073709551615\t9223372036854775808\t9223372036854775807\n",
                       0},
        counts_at_case{"past_the_largest_n_of_a_64_bit_word",
                       {"--word", "64"},
                       "1\n18446744073709551616\n",
                       own_counts_row({52223, 94399, 10, 64}, 1),
                       2,
                       "hashspread-counts: line 2 is not a whole number from 0 to "
                       "18446744073709551615\n"},
        // 2^64 and a 5: a reading that wraps at 2^64 would take it for 5.
        counts_at_case{"a_line_that_wraps_past_64_bits",
                       {"--word", "64"},
                       "184467440737095516165\n",
                       "",
                       2,
                       "hashspread-counts: line 1 is not a whole number from 0 to "
                       "18446744073709551615\n"},
        counts_at_case{"past_the_period_with_the_top_bits",
                       {"--top-bits", "4"},
                       "4294967297\n",
                       "",
                       2,
                       "hashspread-counts: line 1 is not a whole number from 0 to 4294967296\n"},
        counts_at_case{
            "buckets_and_top_bits",
            {"--top-bits", "4", "--buckets", "16"},
            "5\n",
            "",
            2,
            "hashspread-counts: --buckets and --top-bits exclude each other" + counts_usage},
        counts_at_case{"a_word_of_48_bits",
                       {"--word", "48"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: --word is not 32 or 64: 48" + counts_usage},
        counts_at_case{"seventeen_top_bits",
                       {"--top-bits", "17"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: --top-bits is not from 0 to 16: 17" + counts_usage},
        // The word judges a multiplier wherever it stands among the options.
        counts_at_case{"a_64_bit_multiplier_before_its_word",
                       {"--multiplier", "18446744073709551615", "--word", "64", "--buckets", "1"},
                       "5\n",
                       "5\t5\n",
                       0},
        counts_at_case{"an_addend_past_64_bits",
                       {"--word", "64", "--addend", "18446744073709551616"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: --addend is not from 0 to 18446744073709551615: "
                       "18446744073709551616" +
                           counts_usage},
        // --worst is hashspread-spread's and hashspread-check's alone: unknown here, as any other,
        // and its prefixes that --word has too are --word's, as before.
        counts_at_case{"worst_is_unknown",
                       {"--worst"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: unknown option: --worst" + counts_usage},
        counts_at_case{"worst_abbreviated_is_unknown",
                       {"--buckets=3", "--wors"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: unknown option: --wors" + counts_usage},
        counts_at_case{"wor_is_the_word",
                       {"--wor", "64"},
                       "5\n",
                       own_counts_row({52223, 94399, 10, 64}, 5),
                       0},
        counts_at_case{"a_negative_number_is_an_argument",
                       {"-1"},
                       "5\n",
                       "",
                       2,
                       "hashspread-counts: expected no arguments, but got -1" + counts_usage}),
    [](const testing::TestParamInfo<counts_at_case>& info) { return info.param.name; });

// --word takes 32 and 64 alone: the words beside each, and 0, are refused by every command that
// has the option, with status 2, before any input is read or any draw made.
class word_refused : public testing::TestWithParam<const char*> {};

TEST_P(word_refused, by_each_command) {
  const std::string word = GetParam();
  for (const auto& [program, name] : {std::pair{COUNTS_AT_PROGRAM, "hashspread-counts"},
                                      std::pair{SPREAD_AT_PROGRAM, "hashspread-spread"},
                                      std::pair{SPREAD_RECORDS_PROGRAM, "hashspread-records"}}) {
    const run_result run =
        run_program("5\n", {.program = program, .arguments = {"--word", word, "--buckets", "7"}});
    ASSERT_TRUE(run.exit.finished) << name;
    EXPECT_TRUE(run.exit.exited) << name;
    EXPECT_EQ(run.exit.status, 2) << name;
    EXPECT_EQ(run.output, "") << name;
    EXPECT_EQ(run.errors.rfind(std::string(name) + ": --word is not 32 or 64: " + word, 0), 0U)
        << run.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(table, word_refused, testing::Values("0", "31", "33", "63", "65"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string("word_") + info.param;
                         });

// The other maps, --range, --window and --modulus, through every command: the counts and the
// spread at each n, the worst spread, the records and the check, all against the test's own
// walk of the hash the options name.
struct other_map_case {
  const char* name{};
  std::vector<std::string> arguments{};  // the hash's options
  linear_hash walked{};                  // the hash they name, as the test walks it
  std::vector<std::uint64_t> lines{};    // the n of hashspread-counts and hashspread-spread
  // LAST of hashspread-records, and of the worst spread and the check from 0: a spread judged at
  // every draw costs B a draw.
  std::uint64_t last{};
};

void PrintTo(const other_map_case& c, std::ostream* out) { *out << c.name; }

class other_maps : public testing::TestWithParam<other_map_case> {};

// The rows of hashspread-counts, hashspread-spread and hashspread-spread --worst for the lines,
// in one walk from draw 0.
struct walked_rows {
  std::string counts{};
  std::string spreads{};
  std::string worst{};
};
walked_rows rows_by_the_walk(const linear_hash& hash, const std::vector<std::uint64_t>& lines,
                             bool worst_too) {
  walked_rows rows;
  std::vector<std::uint64_t> ordered = lines;
  std::sort(ordered.begin(), ordered.end());
  own_walk walk(hash);
  std::uint64_t worst = 0;
  std::uint64_t first = 0;
  std::vector<std::pair<std::uint64_t, std::string>> counts, spreads, worsts;
  for (const std::uint64_t n : ordered) {
    while (walk.draws < n) {
      walk.draw();
      if (worst_too && spread_of(walk.counts) > worst) {
        worst = spread_of(walk.counts);
        first = walk.draws;
      }
    }
    std::string line = std::to_string(n);
    for (const std::uint64_t count : walk.counts) {
      line += '\t' + std::to_string(count);
    }
    counts.emplace_back(n, line + '\n');
    spreads.emplace_back(n,
                         std::to_string(n) + '\t' + std::to_string(spread_of(walk.counts)) + '\n');
    worsts.emplace_back(
        n, std::to_string(n) + '\t' + std::to_string(worst) + '\t' + std::to_string(first) + '\n');
  }
  // In the order of the lines, as the tools answer them.
  for (const std::uint64_t n : lines) {
    const auto row_at_n = [n](const auto& kept) {
      return std::find_if(kept.begin(), kept.end(),
                          [n](const auto& each) { return each.first == n; })
          ->second;
    };
    rows.counts += row_at_n(counts);
    rows.spreads += row_at_n(spreads);
    rows.worst += row_at_n(worsts);
  }
  return rows;
}

std::string lines_of(const std::vector<std::uint64_t>& lines) {
  std::string input;
  for (const std::uint64_t n : lines) {
    input += std::to_string(n) + '\n';
  }
  return input;
}

std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

void expect_answered(const run_result& run, const std::string& expected, const char* what) {
  ASSERT_TRUE(run.exit.finished) << what;
  EXPECT_TRUE(run.exit.exited) << what;
  EXPECT_EQ(run.exit.status, 0) << what << ": " << run.errors;
  EXPECT_EQ(run.output, with_platform_line_ends(expected)) << what;
  EXPECT_EQ(run.errors, "") << what;
}

TEST_P(other_maps, answer_as_the_walk_does_in_every_command) {
  const other_map_case& c = GetParam();
  const walked_rows rows = rows_by_the_walk(c.walked, c.lines, false);
  expect_answered(
      run_program(lines_of(c.lines), {.program = COUNTS_AT_PROGRAM, .arguments = c.arguments}),
      rows.counts, "hashspread-counts");
  expect_answered(
      run_program(lines_of(c.lines), {.program = SPREAD_AT_PROGRAM, .arguments = c.arguments}),
      rows.spreads, "hashspread-spread");
  const std::vector<std::uint64_t> worst_lines = {0, 1, c.last / 3, c.last};
  expect_answered(run_program(lines_of(worst_lines), {.program = SPREAD_AT_PROGRAM,
                                                      .arguments = with(c.arguments, {"--worst"})}),
                  rows_by_the_walk(c.walked, worst_lines, true).worst, "hashspread-spread --worst");
  expect_answered(run_program("", {.program = SPREAD_RECORDS_PROGRAM,
                                   .arguments = with(c.arguments, {std::to_string(c.last)})}),
                  records_by_the_walk(c.walked, c.last), "hashspread-records");
  for (const bool worst : {false, true}) {
    const run_result run = run_program(
        "",
        {.program = CHECK_PROGRAM,
         .arguments = with(c.arguments,
                           worst ? std::vector<std::string>{"--worst", "0", std::to_string(c.last)}
                                 : std::vector<std::string>{"0", std::to_string(c.last)})});
    expect_answered({without_threads_and_seconds(run.output), run.errors, run.exit},
                    "checked " + std::to_string(c.last + 1) + " n from 0 to " +
                        std::to_string(c.last) + " on T threads in S s: every " +
                        (worst ? "worst spread" : "tally") +
                        " matched the draw-by-draw reference\n",
                    worst ? "hashspread-check --worst" : "hashspread-check");
  }
}

constexpr std::uint64_t largest_32 = 4294967295U;
constexpr std::uint64_t prime_32 = 4294967291U;            // the largest prime below 2^32
constexpr std::uint64_t prime_61 = 2305843009213693951U;   // 2^61 − 1
constexpr std::uint64_t prime_64 = 18446744073709551557U;  // the largest prime below 2^64

linear_hash modulus_hash(std::uint64_t multiplier, std::uint64_t addend, std::uint64_t buckets,
                         unsigned word, std::uint64_t modulus) {
  return {multiplier, addend, buckets, word, hashspread::bucket_map::remainder, 0, modulus};
}

INSTANTIATE_TEST_SUITE_P(
    table, other_maps,
    testing::Values(
        // The range: the program's multiplier, whose high bits move slowly, and the golden ones.
        other_map_case{"range_10_of_the_program_hash",
                       {"--range", "10"},
                       hashspread::range_hash(52223, 94399, 10),
                       {0, 1, 82243, 1000000},
                       200000},
        other_map_case{"range_1",
                       {"--range=1", "--multiplier", "2654435769"},
                       hashspread::range_hash(golden_32, 94399, 1),
                       {0, 7, 100000},
                       1000},
        other_map_case{"range_3_golden",
                       {"--multiplier", "2654435769", "--addend=0", "--r", "3"},
                       hashspread::range_hash(golden_32, 0, 3),
                       {5, 100000, 3000000},
                       100000},
        other_map_case{"range_1000_of_the_largest_values",
                       {"--multiplier", "4294967295", "--addend", "4294967295", "--range", "1000"},
                       hashspread::range_hash(largest_32, largest_32, 1000),
                       {1000, 300000},
                       20000},
        other_map_case{"range_65536_golden",
                       {"--multiplier", "2654435769", "--range", "65536"},
                       hashspread::range_hash(golden_32, 94399, 65536),
                       {70000, 1000000},
                       300},
        other_map_case{"range_10_of_a_64_bit_word",
                       {"--word", "64", "--multiplier", "11400714819323198485", "--addend", "0",
                        "--range", "10"},
                       hashspread::range_hash(golden_64, 0, 10, 64),
                       {1, 1000, 1000000},
                       200000},
        other_map_case{"range_7_of_the_largest_64_bit_values",
                       {"--range", "7", "--multiplier", "18446744073709551615", "--addend",
                        "18446744073709551615", "--word", "64"},
                       hashspread::range_hash(largest_64, largest_64, 7, 64),
                       {3, 300000},
                       50000},
        other_map_case{"range_65536_of_a_64_bit_word",
                       {"--w", "64", "--m", "11400714819323198485", "--range", "65536"},
                       hashspread::range_hash(golden_64, 94399, 65536, 64),
                       {70000, 300000},
                       300},
        // ⌈2^W / 3⌉ draws the values at the first of the 3 buckets and just past, where h·B
        // passes a multiple of 2^W by a little.
        other_map_case{"range_3_at_its_edges",
                       {"--multiplier", "1431655766", "--addend", "0", "--range", "3"},
                       hashspread::range_hash(1431655766, 0, 3),
                       {1, 2, 3, 100000},
                       3000},
        other_map_case{"range_3_at_its_edges_in_a_64_bit_word",
                       {"--word", "64", "--multiplier", "6148914691236517206", "--addend", "0",
                        "--range", "3"},
                       hashspread::range_hash(6148914691236517206U, 0, 3, 64),
                       {1, 2, 3, 100000},
                       3000},
        // A window: h mod 2^K at S = 0, the top bits at S = W − K, one bucket at K = 0, and
        // between; --wi is --window, --w still --word.
        other_map_case{"window_0_4_is_the_low_bits",
                       {"--multiplier", "2654435769", "--addend", "0", "--window", "0:4"},
                       hashspread::window_hash(golden_32, 0, 0, 4),
                       {1000, 1000000},
                       20000},
        other_map_case{"window_13_3",
                       {"--wi=13:3"},
                       hashspread::window_hash(52223, 94399, 13, 3),
                       {1000, 1000000, 3000000},
                       100000},
        other_map_case{"window_28_4_is_the_top_bits",
                       {"--window", "28:4", "--multiplier", "2654435769", "--addend", "7"},
                       hashspread::window_hash(golden_32, 7, 28, 4),
                       {20000, 3000000},
                       20000},
        other_map_case{
            "window_16_16_of_the_largest_values",
            {"--window", "16:16", "--multiplier", "4294967295", "--addend", "4294967295"},
            hashspread::window_hash(largest_32, largest_32, 16, 16),
            {70000},
            300},
        other_map_case{"window_32_0",
                       {"--window", "32:0"},
                       hashspread::window_hash(52223, 94399, 32, 0),
                       {65},
                       65},
        // The window's sum is judged against a word given after it.
        other_map_case{"window_60_4_before_its_word",
                       {"--window", "60:4", "--multiplier", "11400714819323198485", "--addend", "0",
                        "--word", "64"},
                       hashspread::window_hash(golden_64, 0, 60, 4, 64),
                       {1000, 1000000},
                       20000},
        other_map_case{"window_20_10_of_a_64_bit_word",
                       {"--w=64", "--wi", "20:10", "--mult", "11400714819323198485"},
                       hashspread::window_hash(golden_64, 94399, 20, 10, 64),
                       {1000, 100000},
                       5000},
        other_map_case{"window_64_0",
                       {"--word", "64", "--window", "64:0"},
                       hashspread::window_hash(52223, 94399, 64, 0, 64),
                       {65},
                       65},
        // A modulus with h mod B and with the range: 2, a small prime, the largest prime below
        // 2^32, 2^61 − 1 and the largest prime below 2^64, A and C at P − 1 and below.
        other_map_case{"modulus_2",
                       {"--modulus", "2", "--multiplier", "1", "--addend", "1", "--buckets", "3"},
                       modulus_hash(1, 1, 3, 32, 2),
                       {0, 1, 1001},
                       1001},
        other_map_case{"modulus_101_range_7",
                       {"--mo=101", "--m", "100", "--addend", "100", "--range", "7"},
                       hashspread::range_hash(100, 100, 7, 32, 101),
                       {101, 1000, 100000},
                       5000},
        other_map_case{"modulus_of_a_32_bit_prime",
                       {"--modulus", "4294967291", "--multiplier", "2654435769", "--addend", "0",
                        "--buckets", "10"},
                       modulus_hash(golden_32, 0, 10, 32, prime_32),
                       {1000, 1000000},
                       100000},
        other_map_case{"modulus_of_a_32_bit_prime_range_1000",
                       {"--modulus", "4294967291", "--multiplier", "4294967290", "--addend",
                        "4294967290", "--range", "1000"},
                       hashspread::range_hash(prime_32 - 1, prime_32 - 1, 1000, 32, prime_32),
                       {1000, 300000},
                       20000},
        other_map_case{"modulus_2_61_minus_1",
                       {"--word", "64", "--modulus", "2305843009213693951", "--multiplier",
                        "1140071481932319848", "--buckets", "10"},
                       modulus_hash(1140071481932319848U, 94399, 10, 64, prime_61),
                       {1000, 1000000},
                       100000},
        other_map_case{"modulus_2_61_minus_1_range_65536",
                       {"--word", "64", "--modulus", "2305843009213693951", "--multiplier",
                        "1140071481932319848", "--range", "65536"},
                       hashspread::range_hash(1140071481932319848U, 94399, 65536, 64, prime_61),
                       {70000},
                       300},
        other_map_case{
            "modulus_of_a_64_bit_prime_range_10",
            {"--word", "64", "--modulus", "18446744073709551557", "--multiplier",
             "18446744073709551556", "--addend", "18446744073709551556", "--range", "10"},
            hashspread::range_hash(prime_64 - 1, prime_64 - 1, 10, 64, prime_64),
            {3, 1000000},
            100000},
        other_map_case{"modulus_of_a_64_bit_prime_golden",
                       {"--word", "64", "--modulus", "18446744073709551557", "--multiplier",
                        "11400714819323198485", "--addend", "0", "--buckets", "1000"},
                       modulus_hash(golden_64, 0, 1000, 64, prime_64),
                       {1000, 300000},
                       20000},
        // Moduli that are no prime, whose values h·B fall on a multiple of P: h = i mod 1000 at
        // the first value of each of 10 buckets, 2^32 − 1 = 3·1431655765 at those of 3, and 2^63.
        other_map_case{"modulus_1000_range_10",
                       {"--modulus", "1000", "--multiplier", "1", "--addend", "0", "--range", "10"},
                       hashspread::range_hash(1, 0, 10, 32, 1000),
                       {100, 101, 999, 1000, 123456},
                       3000},
        other_map_case{"modulus_of_2_32_minus_1_range_3",
                       {"--modulus", "4294967295", "--multiplier", "1431655765", "--addend", "0",
                        "--range", "3"},
                       hashspread::range_hash(1431655765, 0, 3, 32, largest_32),
                       {1, 2, 3, 4, 100000},
                       3000},
        other_map_case{
            "modulus_of_2_63_range_65536",
            {"--word", "64", "--modulus", "9223372036854775808", "--multiplier",
             "2177342782468422677", "--addend", "9223372036854775807", "--range", "65536"},
            hashspread::range_hash(2177342782468422677U, 9223372036854775807U, 65536, 64,
                                   9223372036854775808U),
            {70000},
            300},
        // A multiplier of 0 draws one value, P − 1, every time.
        other_map_case{"modulus_multiplier_0",
                       {"--modulus", "7", "--multiplier", "0", "--addend", "6", "--range", "3"},
                       hashspread::range_hash(0, 6, 3, 32, 7),
                       {0, 5, 100000},
                       1000}),
    [](const testing::TestParamInfo<other_map_case>& info) { return info.param.name; });

// What each command refuses in the options of the other maps: status 2, a message that names
// the option and the value, then the usage, before any input is read or any draw made.
struct other_map_refusal {
  const char* name{};
  std::vector<std::string> arguments{};
  std::string message{};  // after "<command>: "
};

void PrintTo(const other_map_refusal& c, std::ostream* out) { *out << c.name; }

class other_map_refusals : public testing::TestWithParam<other_map_refusal> {};

TEST_P(other_map_refusals, by_each_command) {
  const other_map_refusal& c = GetParam();
  for (const auto& [program, name] : {std::pair{COUNTS_AT_PROGRAM, "hashspread-counts"},
                                      std::pair{SPREAD_AT_PROGRAM, "hashspread-spread"},
                                      std::pair{SPREAD_RECORDS_PROGRAM, "hashspread-records"},
                                      std::pair{CHECK_PROGRAM, "hashspread-check"}}) {
    const run_result run = run_program("5\n", {.program = program, .arguments = c.arguments});
    ASSERT_TRUE(run.exit.finished) << name;
    EXPECT_TRUE(run.exit.exited) << name;
    EXPECT_EQ(run.exit.status, 2) << name;
    EXPECT_EQ(run.output, "") << name;
    const std::string expected =
        with_platform_line_ends(std::string(name) + ": " + c.message + "\nusage: " + name + " ");
    EXPECT_EQ(run.errors.rfind(expected, 0), 0U) << run.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    table, other_map_refusals,
    testing::Values(
        other_map_refusal{"range_0", {"--range", "0"}, "--range is not from 1 to 65536: 0"},
        other_map_refusal{
            "range_65537", {"--range=65537"}, "--range is not from 1 to 65536: 65537"},
        other_map_refusal{
            "range_not_a_number", {"--range", "1e3"}, "--range is not a whole number: 1e3"},
        other_map_refusal{"range_without_its_value", {"--range"}, "--range needs a value"},
        other_map_refusal{
            "range_twice", {"--range", "3", "--r=4"}, "an option given twice: --range"},
        other_map_refusal{"range_and_buckets",
                          {"--range", "4", "--buckets", "3"},
                          "--buckets and --range exclude each other"},
        other_map_refusal{"top_bits_and_range",
                          {"--top-bits", "2", "--range", "4"},
                          "--top-bits and --range exclude each other"},
        other_map_refusal{"range_and_window",
                          {"--range", "4", "--window", "0:2"},
                          "--range and --window exclude each other"},
        other_map_refusal{"window_and_buckets",
                          {"--window", "0:2", "--b", "4"},
                          "--buckets and --window exclude each other"},
        other_map_refusal{"window_and_top_bits",
                          {"--wi", "0:2", "--top-bits", "2"},
                          "--top-bits and --window exclude each other"},
        other_map_refusal{"window_without_a_colon",
                          {"--window", "3"},
                          "--window is not S:K, two whole numbers apart by a colon: 3"},
        other_map_refusal{"window_without_k",
                          {"--window", "3:"},
                          "--window is not S:K, two whole numbers apart by a colon: 3:"},
        other_map_refusal{"window_without_s",
                          {"--window=:3"},
                          "--window is not S:K, two whole numbers apart by a colon: :3"},
        other_map_refusal{"window_of_three_numbers",
                          {"--window", "1:2:3"},
                          "--window is not S:K, two whole numbers apart by a colon: 1:2:3"},
        other_map_refusal{"window_with_a_sign",
                          {"--window", "1:+2"},
                          "--window is not S:K, two whole numbers apart by a colon: 1:+2"},
        other_map_refusal{"window_of_a_negative_shift",
                          {"--window", "-1:2"},
                          "--window is not S:K, two whole numbers apart by a colon: -1:2"},
        other_map_refusal{
            "window_k_17", {"--window", "0:17"}, "--window is not S:K with K from 0 to 16: 0:17"},
        other_map_refusal{"window_k_17_of_a_64_bit_word",
                          {"--word", "64", "--window", "40:17"},
                          "--window is not S:K with K from 0 to 16: 40:17"},
        other_map_refusal{"window_past_the_word",
                          {"--window", "29:4"},
                          "--window is not S:K with S + K at most 32: 29:4"},
        other_map_refusal{"window_past_the_word_by_its_shift",
                          {"--window", "33:0"},
                          "--window is not S:K with S + K at most 32: 33:0"},
        other_map_refusal{"window_past_a_64_bit_word",
                          {"--window", "61:4", "--word", "64"},
                          "--window is not S:K with S + K at most 64: 61:4"},
        other_map_refusal{"window_of_a_shift_beyond_64_bits",
                          {"--word", "64", "--window", "99999999999999999999:1"},
                          "--window is not S:K with S + K at most 64: 99999999999999999999:1"},
        other_map_refusal{"window_without_its_value", {"--wi"}, "--window needs a value"},
        other_map_refusal{
            "modulus_0", {"--modulus", "0"}, "--modulus is not from 2 to 4294967295: 0"},
        other_map_refusal{
            "modulus_1", {"--modulus", "1"}, "--modulus is not from 2 to 4294967295: 1"},
        other_map_refusal{"modulus_of_2_32",
                          {"--modulus", "4294967296"},
                          "--modulus is not from 2 to 4294967295: 4294967296"},
        other_map_refusal{"modulus_of_2_64",
                          {"--modulus", "18446744073709551616", "--word", "64"},
                          "--modulus is not from 2 to 18446744073709551615: 18446744073709551616"},
        other_map_refusal{
            "modulus_not_a_number", {"--mo", "7x"}, "--modulus is not a whole number: 7x"},
        other_map_refusal{"modulus_without_its_value", {"--mo"}, "--modulus needs a value"},
        other_map_refusal{"modulus_twice",
                          {"--multiplier", "1", "--addend", "1", "--modulus", "7", "--mo=7"},
                          "an option given twice: --modulus"},
        other_map_refusal{"multiplier_not_below_the_modulus",
                          {"--modulus", "7", "--multiplier", "7", "--addend", "1"},
                          "--multiplier is not from 0 to 6, below --modulus 7: 7"},
        other_map_refusal{"addend_not_below_the_modulus",
                          {"--addend", "9", "--multiplier", "1", "--modulus", "7"},
                          "--addend is not from 0 to 6, below --modulus 7: 9"},
        other_map_refusal{"the_default_multiplier_not_below_the_modulus",
                          {"--modulus", "7", "--addend", "1"},
                          "--modulus is not above the default multiplier, 52223: 7"},
        other_map_refusal{"the_default_addend_not_below_the_modulus",
                          {"--modulus", "60000", "--multiplier", "1"},
                          "--modulus is not above the default addend, 94399: 60000"},
        other_map_refusal{
            "modulus_and_top_bits",
            {"--top-bits", "2", "--modulus", "5", "--multiplier", "1", "--addend", "1"},
            "--top-bits and --modulus exclude each other: P is not 2^W"},
        other_map_refusal{
            "modulus_and_window",
            {"--modulus", "5", "--multiplier", "1", "--addend", "1", "--window", "0:2"},
            "--window and --modulus exclude each other: P is not 2^W"},
        // Of several refusals the first in the order of the arguments, those judged against the
        // word or the modulus once every option is read among them.
        other_map_refusal{"range_then_modulus",
                          {"--range", "0", "--modulus", "1"},
                          "--range is not from 1 to 65536: 0"},
        other_map_refusal{"modulus_then_range",
                          {"--modulus", "1", "--range", "0"},
                          "--modulus is not from 2 to 4294967295: 1"},
        other_map_refusal{"window_then_buckets",
                          {"--window", "30:4", "--buckets", "0"},
                          "--window is not S:K with S + K at most 32: 30:4"},
        other_map_refusal{"multiplier_then_window",
                          {"--multiplier", "9", "--window", "30:4", "--modulus", "7"},
                          "--multiplier is not from 0 to 6, below --modulus 7: 9"},
        other_map_refusal{
            "a_32_bit_modulus_and_a_64_bit_multiplier",
            {"--word", "64", "--modulus", "4294967291", "--multiplier", "11400714819323198485"},
            "--multiplier is not from 0 to 4294967290, below --modulus 4294967291: "
            "11400714819323198485"}),
    [](const testing::TestParamInfo<other_map_refusal>& info) { return info.param.name; });

// The abbreviations that meant one option before the others came mean it still: --m is
// --multiplier beside --modulus, --mu too; --w, --wo and --wor are --word beside --window, in
// the commands without --worst as in those with it. Each against the call spelled out.
struct kept_abbreviation {
  const char* name{};
  const char* program{};
  std::vector<std::string> abbreviated{};
  std::vector<std::string> spelled_out{};
  std::string input{};
};

void PrintTo(const kept_abbreviation& c, std::ostream* out) { *out << c.name; }

class kept_abbreviations : public testing::TestWithParam<kept_abbreviation> {};

TEST_P(kept_abbreviations, mean_what_they_meant) {
  const kept_abbreviation& c = GetParam();
  const run_result spelled =
      run_program(c.input, {.program = c.program, .arguments = c.spelled_out});
  const run_result run = run_program(c.input, {.program = c.program, .arguments = c.abbreviated});
  ASSERT_TRUE(run.exit.finished);
  EXPECT_EQ(spelled.exit.status, 0) << spelled.errors;
  EXPECT_EQ(run.exit.status, 0) << run.errors;
  EXPECT_NE(spelled.output, "");
  EXPECT_EQ(without_threads_and_seconds(run.output), without_threads_and_seconds(spelled.output));
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    table, kept_abbreviations,
    testing::Values(
        kept_abbreviation{
            "m_in_counts", COUNTS_AT_PROGRAM, {"--m", "5"}, {"--multiplier", "5"}, "1000\n"},
        kept_abbreviation{"m_equals_in_spread",
                          SPREAD_AT_PROGRAM,
                          {"--m=5", "--worst"},
                          {"--multiplier", "5", "--worst"},
                          "1000\n"},
        kept_abbreviation{"mu_in_records",
                          SPREAD_RECORDS_PROGRAM,
                          {"--mu", "5", "1000"},
                          {"--multiplier", "5", "1000"},
                          ""},
        kept_abbreviation{"m_in_check",
                          CHECK_PROGRAM,
                          {"--m", "5", "0", "1000"},
                          {"--multiplier", "5", "0", "1000"},
                          ""},
        kept_abbreviation{
            "w_in_counts", COUNTS_AT_PROGRAM, {"--w", "64"}, {"--word", "64"}, "1000\n"},
        kept_abbreviation{"wo_in_counts",
                          COUNTS_AT_PROGRAM,
                          {"--wo=64", "--m", "3"},
                          {"--word", "64", "--multiplier", "3"},
                          "1000\n"},
        kept_abbreviation{"w_in_records",
                          SPREAD_RECORDS_PROGRAM,
                          {"--w=64", "1000"},
                          {"--word", "64", "1000"},
                          ""},
        kept_abbreviation{"wor_in_records",
                          SPREAD_RECORDS_PROGRAM,
                          {"--wor", "64", "1000"},
                          {"--word", "64", "1000"},
                          ""},
        kept_abbreviation{
            "wo_in_spread", SPREAD_AT_PROGRAM, {"--wo", "64"}, {"--word", "64"}, "1000\n"},
        kept_abbreviation{"w_in_check",
                          CHECK_PROGRAM,
                          {"--w", "64", "0", "100"},
                          {"--word", "64", "0", "100"},
                          ""}),
    [](const testing::TestParamInfo<kept_abbreviation>& info) { return info.param.name; });

// --help writes the usage once, the form with every option first, then what the command does.
TEST(help, writes_each_commands_usage_once) {
  for (const auto& [program, synopsis] :
       {std::pair{COUNTS_AT_PROGRAM,
                  "usage: hashspread-counts [--word W] [--multiplier A] [--addend C] [--buckets "
                  "B | --top-bits K]\n"
                  "                         < NUMBERS\n"
                  "       hashspread-counts --help | --version\n"},
        std::pair{SPREAD_AT_PROGRAM,
                  "usage: hashspread-spread [--word W] [--multiplier A] [--addend C] [--buckets "
                  "B | --top-bits K]\n"
                  "                         [--worst] < NUMBERS\n"
                  "       hashspread-spread --help | --version\n"},
        std::pair{SPREAD_RECORDS_PROGRAM,
                  "usage: hashspread-records [--word W] [--multiplier A] [--addend C] [--buckets "
                  "B | --top-bits K]\n"
                  "                          [LAST]\n"
                  "       hashspread-records --help | --version\n"},
        std::pair{CHECK_PROGRAM,
                  "usage: hashspread-check [--word W] [--multiplier A] [--addend C] [--buckets "
                  "B | --top-bits K]\n"
                  "                        [--worst] [FIRST LAST]\n"
                  "       hashspread-check --help | --version\n"}}) {
    const run_result run = run_program("", {.program = program, .arguments = {"--help"}});
    ASSERT_TRUE(run.exit.finished) << program;
    EXPECT_EQ(run.exit.status, 0) << program;
    EXPECT_EQ(run.output.rfind(with_platform_line_ends(synopsis), 0), 0U) << run.output;
    EXPECT_EQ(run.output.find("usage:", 1), std::string::npos) << run.output;
    EXPECT_EQ(run.errors, "") << program;
  }
}

// Help is a success: it goes to standard output with status 0 and leaves standard error empty,
// whereas a refusal prints the usage to standard error.
TEST(counts_at, prints_its_usage_for_help) {
  const run_result run = run_program("", {.program = COUNTS_AT_PROGRAM, .arguments = {"--help"}});
  ASSERT_TRUE(run.exit.finished);
  EXPECT_EQ(run.exit.status, 0);
  EXPECT_EQ(run.output.rfind("usage: hashspread-counts", 0), 0U) << run.output;
  EXPECT_EQ(run.errors, "");
}

// What a tool writes is its result: when standard output cannot take it, the tool must not end
// with a status that says it succeeded.
struct lost_output_case {
  const char* name{};
  const char* program{};
  std::vector<std::string> arguments{};
  std::string input{};
  // Run through `stdbuf -oL`: each line then writes itself, and the flush at the end, with
  // nothing left to write, succeeds; only the stream's error indicator tells of the loss.
  bool line_buffered = false;
};

void PrintTo(const lost_output_case& c, std::ostream* out) { *out << c.name; }

class lost_output : public testing::TestWithParam<lost_output_case> {};

TEST_P(lost_output, ends_with_status_1_and_says_so) {
  if (platform_is_windows) {
    GTEST_SKIP() << "Windows has no device whose writes fail, like /dev/full";
  }
  const lost_output_case& c = GetParam();
  // Standard output goes to a device that refuses what is written to it, so there is no output to
  // compare; the status and standard error carry the whole result.
  launch_options options{
      .output = output_sink::full_device, .program = c.program, .arguments = c.arguments};
#ifndef _WIN32  // where the case runs at all
  if (c.line_buffered) {
    const std::string stdbuf = "/usr/bin/stdbuf";
    // Under an emulator stdbuf would act on the emulator and not on the tool, so the case is
    // skipped there, as it is where stdbuf is missing or cannot be executed.
    if (!std::string_view(HASHSPREAD_EMULATOR).empty() || ::access(stdbuf.c_str(), X_OK) != 0) {
      GTEST_SKIP() << "no stdbuf of this machine's to run the tool under";
    }
    // Put in front of the tool's own arguments, so the command reads stdbuf -oL, then the tool,
    // then for instance 100. c.program is still the tool, whatever options.program becomes on the
    // next line.
    options.arguments.insert(options.arguments.begin(), {"-oL", c.program});
    options.program = stdbuf;
    // stdbuf preloads its library, which the sanitizers' runtime would otherwise refuse to follow.
    options.environment = {"ASAN_OPTIONS=verify_asan_link_order=0"};
  }
#endif
  child_process child(options);
  child.send(c.input);
  // Must come before the wait: the tools that read lines go on until the end of their input and
  // would otherwise not exit.
  child.close_input();
  const exit_report exit = child.wait_for_exit();
  ASSERT_TRUE(exit.finished);
  EXPECT_TRUE(exit.exited);
  // In the case with "5\nx\n" the refused line alone would give 2. The lost row for 5 takes
  // precedence, because a status of 2 would leave the caller believing that the rows before the
  // refusal had arrived.
  EXPECT_EQ(exit.status, 1);
  // Searched for rather than compared, since a refused line can put its own message into standard
  // error beside this one.
  EXPECT_NE(child.errors().find("cannot write standard output"), std::string::npos)
      << child.errors();
}

INSTANTIATE_TEST_SUITE_P(
    tools, lost_output,
    testing::Values(
        lost_output_case{"records_table", SPREAD_RECORDS_PROGRAM, {"100"}, ""},
        lost_output_case{"records_help", SPREAD_RECORDS_PROGRAM, {"--help"}, ""},
        lost_output_case{"records_short_help", SPREAD_RECORDS_PROGRAM, {"-h"}, ""},
        lost_output_case{"records_version", SPREAD_RECORDS_PROGRAM, {"--version"}, ""},
        lost_output_case{"spread_rows", SPREAD_AT_PROGRAM, {}, "5\n7\n"},
        lost_output_case{"spread_rows_line_buffered", SPREAD_AT_PROGRAM, {}, "5\n7\n", true},
        lost_output_case{"records_table_line_buffered", SPREAD_RECORDS_PROGRAM, {"100"}, "", true},
        lost_output_case{"spread_help", SPREAD_AT_PROGRAM, {"--help"}, ""},
        lost_output_case{"counts_rows", COUNTS_AT_PROGRAM, {}, "5\n7\n"},
        // A refused line after rows that were lost: the loss is what the status tells.
        lost_output_case{"spread_rows_then_a_refused_line", SPREAD_AT_PROGRAM, {}, "5\nx\n"},
        lost_output_case{"worst_rows", SPREAD_AT_PROGRAM, {"--worst"}, "5\n7\n"},
        lost_output_case{
            "worst_rows_line_buffered", SPREAD_AT_PROGRAM, {"--worst"}, "5\n7\n", true},
        lost_output_case{"check_worst", CHECK_PROGRAM, {"--worst", "0", "1000"}, ""}),
    [](const testing::TestParamInfo<lost_output_case>& info) { return info.param.name; });

}  // namespace
