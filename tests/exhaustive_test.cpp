// The exhaustive comparison itself: it must see every n of its range exactly once, at the edges
// of the parts it cuts the range into too, and report the smallest n that differ; and what the
// tools stand on beside it: the reference at the end of the domain, the range their arguments
// give, and the progress line.
#include "exhaustive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "command_line.h"
#include "draw_by_draw.h"
#include "hashspread/linear_hash.hpp"
#include "linear_draw_by_draw.h"
#include "parallel_range.h"
#include "progress.h"

namespace {

using hashspread::linear_hash;

// Faults planted just outside the range, at both its ends, on both sides of the first boundary
// between parts, and inside; the parts are those that 3 threads cut 100 … 5099 into.
constexpr std::uint64_t planted_first = 100;
constexpr std::uint64_t planted_last = 5099;
constexpr unsigned planted_threads = 3;
const std::uint64_t first_part_end =
    planted_first + range_parts::size_for(planted_first, planted_last, planted_threads) - 1;
const std::set<std::uint64_t> planted = {planted_first - 1,  planted_first, first_part_end,
                                         first_part_end + 1, 4000,          planted_last,
                                         planted_last + 1};

bucket_counts tally_wrong_at_planted_n(std::uint64_t draws) {
  bucket_counts counts = tally(draws);
  if (planted.contains(draws)) {
    counts[draws % bucket_count] += 1;
  }
  return counts;
}

bucket_counts tally_wrong_at_odd_n(std::uint64_t draws) {
  bucket_counts counts = tally(draws);
  if (draws % 2 == 1) {
    counts[0] -= 1;
  }
  return counts;
}

TEST(check_every_n, finds_the_real_tally_equal_everywhere_and_counts_each_n_once) {
  for (const unsigned threads : {1U, 3U, 16U}) {
    const exhaustive_result result = check_every_n(0, 200000, threads, tally);
    EXPECT_EQ(result.checked, 200001U) << threads << " threads";
    EXPECT_EQ(result.mismatches, 0U) << threads << " threads";
    EXPECT_TRUE(result.first_mismatches.empty());
  }
}

TEST(check_every_n, reports_faults_at_the_ends_of_the_range_and_of_its_parts) {
  ASSERT_LT(first_part_end + 1, 4000U) << "the parts are too long for the planted faults";
  const exhaustive_result result =
      check_every_n(planted_first, planted_last, planted_threads, tally_wrong_at_planted_n);
  EXPECT_EQ(result.checked, planted_last - planted_first + 1);
  EXPECT_EQ(result.mismatches, 5U);
  EXPECT_EQ(result.first_mismatches,
            (std::vector<std::uint64_t>{planted_first, first_part_end, first_part_end + 1, 4000,
                                        planted_last}));
}

// Past several wraps of the 32-bit value, where a reference that started its walk at the wrong
// draw would differ from the tally: the real tally matches at every n, and faults planted there
// are found at their own n, whichever part holds them.
constexpr std::uint64_t far_first = 1000000;
constexpr std::uint64_t far_last = 1002999;
const std::set<std::uint64_t> planted_far = {far_first, 1001234, far_last};

bucket_counts tally_wrong_far_from_zero(std::uint64_t draws) {
  bucket_counts counts = tally(draws);
  if (planted_far.contains(draws)) {
    counts[draws % bucket_count] += 1;
  }
  return counts;
}

TEST(check_every_n, checks_a_range_far_from_zero_at_the_n_it_holds) {
  for (const unsigned threads : {1U, 4U}) {
    EXPECT_EQ(check_every_n(far_first, far_last, threads, tally).mismatches, 0U);
    const exhaustive_result wrong =
        check_every_n(far_first, far_last, threads, tally_wrong_far_from_zero);
    EXPECT_EQ(wrong.checked, far_last - far_first + 1);
    EXPECT_EQ(wrong.first_mismatches,
              (std::vector<std::uint64_t>(planted_far.begin(), planted_far.end())));
  }
}

TEST(check_every_n, keeps_the_smallest_mismatches_whichever_thread_found_them) {
  const exhaustive_result result = check_every_n(0, 9999, 4, tally_wrong_at_odd_n);
  EXPECT_EQ(result.checked, 10000U);
  EXPECT_EQ(result.mismatches, 5000U);
  EXPECT_EQ(result.first_mismatches,
            (std::vector<std::uint64_t>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
}

TEST(check_every_n, checks_a_range_of_one_n_with_more_threads_than_parts) {
  const exhaustive_result result = check_every_n(4000, 4000, 8, tally_wrong_at_planted_n);
  EXPECT_EQ(result.checked, 1U);
  EXPECT_EQ(result.mismatches, 1U);
  EXPECT_EQ(result.first_mismatches, std::vector<std::uint64_t>{4000});
}

// Progress is reported on the calling thread at its interval, however fast the threads check:
// this tally, at each n of `waits_at`, waits until one more report has come (or five minutes,
// against a hang), so that reports fall between its n whatever the machine's speed.
std::atomic<std::uint64_t> reports_made{0};
constexpr std::uint64_t no_wait = ~std::uint64_t{0};
std::array<std::uint64_t, 2> waits_at{no_wait, no_wait};

bucket_counts tally_waiting_for_reports(std::uint64_t draws) {
  if (std::find(waits_at.begin(), waits_at.end(), draws) != waits_at.end()) {
    const std::uint64_t before = reports_made;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (reports_made == before && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return tally(draws);
}

std::vector<std::uint64_t> reports_of(unsigned threads, std::chrono::milliseconds interval,
                                      std::array<std::uint64_t, 2> waits) {
  waits_at = waits;
  reports_made = 0;
  std::vector<std::uint64_t> reports;
  const exhaustive_result result = check_every_n(
      0, 300000, threads, tally_waiting_for_reports,
      [&reports](std::uint64_t done) {
        reports.push_back(done);
        ++reports_made;
      },
      interval);
  EXPECT_EQ(result.mismatches, 0U);
  return reports;
}

TEST(check_every_n, reports_growing_progress_and_the_whole_count_at_the_end) {
  const std::vector<std::uint64_t> reports =
      reports_of(2, std::chrono::milliseconds(1), {150000, no_wait});
  ASSERT_GE(reports.size(), 2U) << "no report came while a thread waited for one";
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), 300001U);
  EXPECT_LT(reports.front(), 300001U) << "no report came before the end";
}

// Progress on one thread as on several; none between the start and the end where the interval is
// longer than the whole run, so that the interval is what paces the reports.
TEST(check_every_n, reports_progress_on_one_thread_and_at_its_interval) {
  const std::vector<std::uint64_t> reports =
      reports_of(1, std::chrono::milliseconds(1), {100000, 200000});
  ASSERT_GE(reports.size(), 3U) << "too few progress reports on one thread";
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), 300001U);
  const std::set<std::uint64_t> distinct(reports.begin(), reports.end());
  EXPECT_GE(distinct.size(), 3U) << "progress did not grow between reports";
  EXPECT_EQ(reports_of(2, std::chrono::hours(1), {no_wait, no_wait}),
            std::vector<std::uint64_t>{300001U});
}

TEST(check_every_n, takes_no_threads_for_one) {
  EXPECT_GE(range_parts::size_for(0, 99, 0), 1U);
  const exhaustive_result result = check_every_n(0, 999, 0, tally_wrong_at_planted_n);
  EXPECT_EQ(result.checked, 1000U);
  EXPECT_EQ(result.first_mismatches,
            (std::vector<std::uint64_t>{planted_first - 1, planted_first, first_part_end,
                                        first_part_end + 1}));
}

// Any linear hash's tally against its own walk: the closed form matches, a tally wrong at
// planted n is found there.
std::vector<std::uint64_t> closed_form_wrong_at_planted_n(const linear_hash& hash,
                                                          std::uint64_t draws) {
  std::vector<std::uint64_t> counts = hashspread::closed_form_counts(hash, draws);
  if (planted.contains(draws)) {
    counts[draws % hash.buckets] += 1;
  }
  return counts;
}

TEST(check_every_n_of, finds_the_closed_form_equal_and_a_wrong_tally_where_it_is_wrong) {
  const linear_hash golden{2654435769U, 7, 16};
  const exhaustive_result right =
      check_every_n_of(golden, 0, 20000, 3, hashspread::closed_form_counts);
  EXPECT_EQ(right.checked, 20001U);
  EXPECT_EQ(right.mismatches, 0U);
  const exhaustive_result wrong = check_every_n_of(golden, planted_first, planted_last,
                                                   planted_threads, closed_form_wrong_at_planted_n);
  EXPECT_EQ(wrong.checked, planted_last - planted_first + 1);
  EXPECT_EQ(wrong.first_mismatches,
            (std::vector<std::uint64_t>{planted_first, first_part_end, first_part_end + 1, 4000,
                                        planted_last}));
}

// Past 2^32, in a 64-bit word, the walk starts at FIRST from the closed form: its steps still
// find a tally wrong at one n there, and the closed form's own equal.
constexpr std::uint64_t past_period_first = std::uint64_t{1} << 40;
constexpr std::uint64_t past_period_wrong = past_period_first + 1000;
std::vector<std::uint64_t> closed_form_wrong_past_the_period(const linear_hash& hash,
                                                             std::uint64_t draws) {
  std::vector<std::uint64_t> counts = hashspread::closed_form_counts(hash, draws);
  if (draws == past_period_wrong) {
    counts[0] += 1;
  }
  return counts;
}

TEST(check_every_n_of, walks_from_the_closed_form_past_2_to_the_32) {
  const linear_hash golden = hashspread::top_bits_hash(11400714819323198485U, 3, 4, 64);
  const std::uint64_t last = past_period_first + 5000;
  const exhaustive_result right =
      check_every_n_of(golden, past_period_first, last, 3, hashspread::closed_form_counts);
  EXPECT_EQ(right.checked, 5001U);
  EXPECT_EQ(right.mismatches, 0U);
  const exhaustive_result wrong =
      check_every_n_of(golden, past_period_first, last, 3, closed_form_wrong_past_the_period);
  EXPECT_EQ(wrong.checked, 5001U);
  EXPECT_EQ(wrong.first_mismatches, std::vector<std::uint64_t>{past_period_wrong});
}

// The tool's reference for any hash against the hash's definition, each value by its own
// product, not by the sum that the reference carries from draw to draw: the words, both maps,
// wraps of the value at every few draws, one bucket and the most.
struct reference_case {
  const char* name{};
  linear_hash hash{};
};

void PrintTo(const reference_case& c, std::ostream* out) { *out << c.name; }

std::vector<std::uint64_t> counts_by_definition(const linear_hash& hash, std::uint64_t first,
                                                std::uint64_t end) {
  const std::uint64_t mask = hash.word == 64 ? ~std::uint64_t{0} : 0xffffffffU;
  const unsigned k = static_cast<unsigned>(std::countr_zero(hash.buckets));
  std::vector<std::uint64_t> each(hash.buckets, 0);
  for (std::uint64_t i = first; i < end; ++i) {
    const std::uint64_t value = (hash.multiplier * i + hash.addend) & mask;
    ++each.at(hash.map == hashspread::bucket_map::remainder ? value % hash.buckets
              : k == 0                                      ? 0
                                                            : value >> (hash.word - k));
  }
  return each;
}

const std::vector<reference_case> reference_cases = {
    {"program_hash", {52223, 94399, 10}},
    {"golden_mod_1000", {2654435769U, 7, 1000}},
    {"largest_32_bit_mod_65535", {4294967295U, 4294967295U, 65535}},
    {"one_bucket", {2654435769U, 7, 1}},
    {"top_4_bits", hashspread::top_bits_hash(2654435769U, 0, 4)},
    {"top_16_bits", hashspread::top_bits_hash(4294967295U, 4294967295U, 16)},
    {"no_top_bits", hashspread::top_bits_hash(2654435769U, 3, 0)},
    {"golden_64_mod_1000", {11400714819323198485U, 1, 1000, 64}},
    {"largest_64_bit_mod_7", {18446744073709551615U, 18446744073709551615U, 7, 64}},
    {"top_10_bits_of_64", hashspread::top_bits_hash(11400714819323198485U, 5, 10, 64)},
    {"no_top_bits_of_64", hashspread::top_bits_hash(11400714819323198485U, 5, 0, 64)},
};

class linear_reference : public testing::TestWithParam<reference_case> {};

TEST_P(linear_reference, counts_each_draw_where_the_hash_puts_it) {
  const linear_hash& hash = GetParam().hash;
  linear_draw_by_draw walk(hash);
  for (const std::uint64_t n : {0U, 1U, 2U, 999U, 20000U}) {
    walk.walk_to(n);
    EXPECT_EQ(walk.draws, n);
    EXPECT_EQ(walk.counts, counts_by_definition(hash, 0, n)) << "n = " << n;
  }
}

// Started after draw n − 1 with the counts given (none here), it goes on from h(n): in a 64-bit
// word far past 2^32, and at its last draws.
TEST_P(linear_reference, starts_at_any_draw_from_the_counts_given) {
  const linear_hash& hash = GetParam().hash;
  for (const std::uint64_t n :
       {std::uint64_t{1} << 40, ~std::uint64_t{0} - 3000, std::uint64_t{4294967000}}) {
    if (n > hashspread::most_draws(hash)) {
      continue;
    }
    const std::uint64_t end = std::min(n + 3000, hashspread::most_draws(hash));
    linear_draw_by_draw walk(hash, n, std::vector<std::uint64_t>(hash.buckets, 0));
    walk.walk_to(end);
    EXPECT_EQ(walk.draws, end);
    EXPECT_EQ(walk.counts, counts_by_definition(hash, n, end)) << "from n = " << n;
  }
}

// The library's walk, which counts() answers with below its crossing and the records stand on,
// held to the tool's reference at every n: a fault in the walk's loop (the step at a wrap, the
// shift of the top bits) is found, as the reference shares none of its arithmetic. So is
// counts() itself, whichever way it takes.
TEST_P(linear_reference, finds_the_library_walk_and_counts_equal_at_every_n) {
  const linear_hash& hash = GetParam().hash;
  for (const auto tally_to_check : {hashspread::walked_counts, hashspread::counts}) {
    const exhaustive_result result = check_every_n_of(hash, 0, 3000, 3, tally_to_check);
    EXPECT_EQ(result.checked, 3001U);
    EXPECT_EQ(result.mismatches, 0U);
    EXPECT_EQ(result.first_mismatches, std::vector<std::uint64_t>{});
  }
}

INSTANTIATE_TEST_SUITE_P(table, linear_reference, testing::ValuesIn(reference_cases),
                         [](const testing::TestParamInfo<reference_case>& info) {
                           return std::string(info.param.name);
                         });

// A range cut into parts for some threads: the parts follow each other without a gap or an
// overlap from `first` to `last`, up to 2^64 - 1, where the count of numbers wraps.
struct parts_case {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  unsigned threads = 0;
};

void PrintTo(const parts_case& c, std::ostream* out) {
  *out << c.first << " to " << c.last << " on " << c.threads;
}

class range_parts_cut : public testing::TestWithParam<parts_case> {};

TEST_P(range_parts_cut, cover_the_range_once_in_order) {
  const parts_case& c = GetParam();
  const range_parts parts(c.first, c.last, range_parts::size_for(c.first, c.last, c.threads));
  ASSERT_GE(parts.count, 1U);
  ASSERT_LE(parts.count, std::uint64_t{std::max(c.threads, 1U)} * 8);
  EXPECT_EQ(parts.part(0).low, c.first);
  for (std::uint64_t index = 0; index < parts.count; ++index) {
    const range_parts::bounds part = parts.part(index);
    EXPECT_LE(part.low, part.high) << "part " << index;
    if (index + 1 < parts.count) {
      EXPECT_EQ(part.high + 1, parts.part(index + 1).low) << "part " << index;
    }
  }
  EXPECT_EQ(parts.part(parts.count - 1).high, c.last);
}

constexpr std::uint64_t largest_number = ~std::uint64_t{0};
INSTANTIATE_TEST_SUITE_P(table, range_parts_cut,
                         testing::Values(parts_case{0, 99, 4}, parts_case{7, 7, 15},
                                         parts_case{0, 2, 15}, parts_case{0, largest_number, 1},
                                         parts_case{0, largest_number, 15},
                                         parts_case{largest_number - 1000, largest_number, 3},
                                         parts_case{largest_number, largest_number, 2},
                                         parts_case{std::uint64_t{1} << 63, largest_number, 7}));

// The reference makes the draws 0 … 2^31 − 1 and no more, whatever it is asked for past them.
TEST(draw_by_draw, stops_at_the_end_of_the_domain) {
  draw_by_draw walk{.draws = draw_by_draw::last_index - 2};
  walk.walk_to(std::uint64_t{1} << 33);
  EXPECT_EQ(walk.draws, std::uint64_t{1} << 31);
  EXPECT_FALSE(walk.can_draw());
  draw_by_draw short_walk{.draws = draw_by_draw::last_index - 2};
  short_walk.walk_to(draw_by_draw::last_index);
  EXPECT_EQ(short_walk.draws, draw_by_draw::last_index);
  EXPECT_TRUE(short_walk.can_draw());
}

// The operands of hashspread-check and count_text_check: none for the default range, or a range.
range_arguments range_of(std::vector<std::string> words) {
  std::vector<char*> operands;
  operands.reserve(words.size());
  // The operands are char*, which only data() of a string that is not const gives.
  // cppcheck-suppress constVariableReference
  for (std::string& word : words) {
    operands.push_back(word.data());
  }
  return read_range_arguments(operands, "tool", "usage\n", std::uint64_t{1} << 31,
                              std::uint64_t{1} << 32);
}

TEST(read_range_arguments, gives_the_default_range_without_operands_and_a_range_with_two) {
  const range_arguments whole = range_of({});
  EXPECT_FALSE(whole.status.has_value());
  EXPECT_EQ(whole.first, 0U);
  EXPECT_EQ(whole.last, std::uint64_t{1} << 31);
  const range_arguments some = range_of({"7", "4294967296"});
  EXPECT_FALSE(some.status.has_value());
  EXPECT_EQ(some.first, 7U);
  EXPECT_EQ(some.last, std::uint64_t{1} << 32);
  EXPECT_EQ(range_of({"7", "4294967297"}).status, 2);
  EXPECT_EQ(range_of({"7"}).status, 2);
}

std::string text_of(const progress_text& text) { return text.data(); }

TEST(progress_line, gives_the_share_done_and_the_time_left_at_the_pace_so_far) {
  EXPECT_EQ(text_of(progress_line("made", "draws", 25, 100, 10)),
            "made 25 of 100 draws (25.0%), about 30 s left");
  EXPECT_EQ(text_of(progress_line("checked", "n", 0, 7, 3)),
            "checked 0 of 7 n (0.0%), about 0 s left");
  EXPECT_EQ(text_of(progress_line("checked", "n", 2147483649, 2147483649, 26)),
            "checked 2147483649 of 2147483649 n (100.0%), about 0 s left");
}

}  // namespace
