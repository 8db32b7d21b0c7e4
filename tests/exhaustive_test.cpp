// The exhaustive comparison itself: it must see every n of its range exactly once, at the edges
// of the parts it cuts the range into too, and report the smallest n that differ.
#include "exhaustive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

// With 3 threads, 100 … 5099 is cut into 24 parts of 209: the first ends at 308.
const std::set<std::uint64_t> planted = {99, 100, 308, 309, 4000, 5099, 5100};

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
  const exhaustive_result result = check_every_n(100, 5099, 3, tally_wrong_at_planted_n);
  EXPECT_EQ(result.checked, 5000U);
  EXPECT_EQ(result.mismatches, 5U);
  EXPECT_EQ(result.first_mismatches, (std::vector<std::uint64_t>{100, 308, 309, 4000, 5099}));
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
      0, 300000, 2, tally, [&reports](std::uint64_t done) { reports.push_back(done); });
  EXPECT_EQ(result.mismatches, 0U);
  ASSERT_FALSE(reports.empty());
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_LE(reports[i - 1], reports[i]);
  }
  EXPECT_EQ(reports.back(), 300001U);
}

}  // namespace
