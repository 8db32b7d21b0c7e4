// The exhaustive comparison itself: it must see every n of its range exactly once, at the edges
// of the parts it cuts the range into too, and report the smallest n that differ.
#include "exhaustive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <vector>

namespace {

// Faults planted just outside the range, at both its ends, on both sides of the first boundary
// between parts, and inside; the parts are those that 3 threads cut 100 … 5099 into.
constexpr std::uint64_t planted_first = 100;
constexpr std::uint64_t planted_last = 5099;
constexpr unsigned planted_threads = 3;
const std::uint64_t first_part_end =
    planted_first + part_size(planted_first, planted_last, planted_threads) - 1;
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

TEST(check_every_n, reports_growing_progress_and_the_whole_count_at_the_end) {
  std::vector<std::uint64_t> reports;
  const exhaustive_result result = check_every_n(
      0, 300000, 2, tally, [&reports](std::uint64_t done) { reports.push_back(done); },
      std::chrono::milliseconds(1));
  EXPECT_EQ(result.mismatches, 0U);
  ASSERT_GE(reports.size(), 3U) << "too few progress reports to see them grow";
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), 300001U);
  EXPECT_LT(reports.front(), 300001U) << "no report came before the end";
  const std::set<std::uint64_t> distinct(reports.begin(), reports.end());
  EXPECT_GE(distinct.size(), 3U) << "progress did not grow between reports";
}

}  // namespace
