// The library as its users call it: what it refuses, the spread, the records through their
// callback on one thread and on several, stopping early, progress, and memory that stays put
// over many tallies.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"
#include "hashspread/walk.hpp"
#include "hashspread/worst_spread.hpp"

// The bytes this program holds from operator new, to see whether the closed form's memory stays
// put from one tally to the next.
namespace {
std::atomic<std::int64_t> bytes_held{0};
std::atomic<std::int64_t> blocks_taken{0};  // every allocation so far, however short-lived
std::atomic<std::int64_t> most_held{0};     // the most bytes held at once so far
constexpr std::size_t size_room = alignof(std::max_align_t);
}  // namespace

void* operator new(std::size_t size) {
  void* const block = std::malloc(size + size_room);  // NOLINT(cppcoreguidelines-no-malloc)
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  // Placed, not assigned: the block holds no size_t yet (cppcheck 2.22 reads the store as a read).
  ::new (block) std::size_t(size);
  const std::int64_t held = bytes_held += static_cast<std::int64_t>(size);
  for (std::int64_t most = most_held;
       held > most && !most_held.compare_exchange_weak(most, held);) {
  }
  ++blocks_taken;
  return static_cast<char*>(block) + size_room;
}
void operator delete(void* pointer) noexcept {
  if (pointer != nullptr) {
    void* const block = static_cast<char*>(pointer) - size_room;
    bytes_held -= static_cast<std::int64_t>(*static_cast<std::size_t*>(block));
    std::free(block);  // NOLINT(cppcoreguidelines-no-malloc)
  }
}
void operator delete(void* pointer, std::size_t /*size*/) noexcept { operator delete(pointer); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, std::size_t /*size*/) noexcept { operator delete(pointer); }
// The forms that return null rather than throw, which GoogleTest takes: their blocks, too, come
// back through the delete above.
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* pointer, const std::nothrow_t& /*tag*/) noexcept {
  operator delete(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t& /*tag*/) noexcept {
  operator delete(pointer);
}

namespace {

using hashspread::linear_hash;

const linear_hash golden_1000{2654435769, 0, 1000};

TEST(refused, are_the_hashes_and_n_it_does_not_answer_for) {
  const std::vector<linear_hash> refused = {
      {1, 0, 0},
      {1, 0, 65537},
      {std::uint64_t{1} << 32, 0, 10},
      {1, std::uint64_t{1} << 32, 10},
      {~std::uint64_t{0}, 0, 10},
      {1, 0, 10, 48},
      {1, 0, 10, 64, hashspread::bucket_map::top_bits},
      {1, 0, 0, 64, hashspread::bucket_map::top_bits},
      {1, 0, 1U << 17, 32, hashspread::bucket_map::top_bits},
      // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a map it must refuse
      {1, 0, 10, 32, hashspread::bucket_map{4}}};
  for (const linear_hash& hash : refused) {
    EXPECT_THROW(static_cast<void>(hashspread::counts(hash, 5)), std::invalid_argument);
    EXPECT_THROW(static_cast<void>(hashspread::spread(hash, 5)), std::invalid_argument);
    EXPECT_THROW(static_cast<void>(hashspread::closed_form_counts(hash, 5)), std::invalid_argument);
    EXPECT_THROW(static_cast<void>(hashspread::walked_counts(hash, 5)), std::invalid_argument);
    EXPECT_THROW(static_cast<void>(hashspread::walk(hash).draws()), std::invalid_argument);
    EXPECT_THROW(
        hashspread::for_each_record(hash, 5, [](const hashspread::record&) { return true; }),
        std::invalid_argument);
  }
  const std::uint64_t past_the_period = hashspread::period + 1;
  EXPECT_THROW(static_cast<void>(hashspread::counts(golden_1000, past_the_period)),
               std::invalid_argument);
  EXPECT_THROW(static_cast<void>(hashspread::closed_form_counts(golden_1000, past_the_period)),
               std::invalid_argument);
  EXPECT_THROW(static_cast<void>(hashspread::walked_counts(golden_1000, past_the_period)),
               std::invalid_argument);
  const auto every = [](const hashspread::record&) { return true; };
  EXPECT_THROW(hashspread::for_each_record(golden_1000, 0, every), std::invalid_argument);
  EXPECT_THROW(hashspread::for_each_record(golden_1000, past_the_period, every),
               std::invalid_argument);
}

// Each refusal names what it refuses and the value, as a caller would show it.
TEST(refused, say_what_and_the_value) {
  const auto message = [](const linear_hash& hash, std::uint64_t n) -> std::string {
    try {
      static_cast<void>(hashspread::counts(hash, n));
    } catch (const std::invalid_argument& refusal) {
      return refusal.what();
    }
    return "nothing refused";
  };
  EXPECT_EQ(message({4294967296, 0, 10}, 5),
            "hashspread: the multiplier is not from 0 to 4294967295: 4294967296");
  EXPECT_EQ(message({1, 4294967297, 10}, 5),
            "hashspread: the addend is not from 0 to 4294967295: 4294967297");
  EXPECT_EQ(message({1, 0, 65537}, 5), "hashspread: the buckets are not from 1 to 65536: 65537");
  EXPECT_EQ(message(golden_1000, 4294967297),
            "hashspread: n is not from 0 to 4294967296: 4294967297");
  EXPECT_EQ(message({1, 0, 10, 16}, 5), "hashspread: the word is not 32 or 64 bits: 16");
  EXPECT_EQ(message({1, 0, 12, 64, hashspread::bucket_map::top_bits}, 5),
            "hashspread: the buckets of the top bits are not a power of two: 12");
}

TEST(accepted, are_the_largest_values) {
  const linear_hash largest{4294967295, 4294967295, 65536};
  EXPECT_EQ(hashspread::counts(largest, hashspread::period).size(), 65536U);
  EXPECT_EQ(hashspread::spread(largest, hashspread::period), 0U);  // every value once
  EXPECT_EQ(hashspread::counts({5, 0, 1}, 0), std::vector<std::uint64_t>{0});
  // A 64-bit word takes any multiplier and addend, and n up to 2^64 − 1.
  const std::uint64_t all_ones = ~std::uint64_t{0};
  EXPECT_EQ(hashspread::most_draws({1, 0, 1, 64}), all_ones);
  const std::vector<std::uint64_t> top = hashspread::counts(
      hashspread::top_bits_hash(1, 0, 1, 64), all_ones);  // 0 … 2^64 − 2: the top bit half set
  EXPECT_EQ(top,
            (std::vector<std::uint64_t>{std::uint64_t{1} << 63, (std::uint64_t{1} << 63) - 1}));
}

TEST(spread, is_the_fullest_count_less_the_emptiest) {
  for (const std::uint64_t n : {0ULL, 1ULL, 999ULL, 1000ULL, 123456789ULL, 4294967296ULL}) {
    const std::vector<std::uint64_t> counts = hashspread::counts(golden_1000, n);
    const auto [emptiest, fullest] = std::minmax_element(counts.begin(), counts.end());
    EXPECT_EQ(hashspread::spread(golden_1000, n), *fullest - *emptiest) << "n = " << n;
  }
}

// A walk that starts after n draws, from the closed form's counts, is the walk from draw 0 at n:
// the same draws made, counts and next bucket, and the same draws after it.
TEST(walk, started_after_n_draws_goes_on_as_the_walk_from_draw_0) {
  const std::vector<linear_hash> hashes = {{52223, 94399, 10}, {2654435769, 7, 1000}, {0, 5, 3}};
  for (const linear_hash& hash : hashes) {
    for (const std::uint64_t n : {0ULL, 1ULL, 5000ULL, 300001ULL}) {
      hashspread::walk from_0(hash);
      from_0.walk_to(n);
      hashspread::walk from_n(hash, n);
      for (int more = 0; more <= 3; ++more) {
        EXPECT_EQ(from_n.draws(), from_0.draws()) << "n = " << n << ", then " << more;
        EXPECT_EQ(from_n.counts(), from_0.counts()) << "n = " << n << ", then " << more;
        EXPECT_EQ(from_n.next_bucket(), from_0.next_bucket()) << "n = " << n << ", then " << more;
        EXPECT_EQ(from_n.draw(), from_0.draw()) << "n = " << n << ", then " << more;
      }
    }
  }
  hashspread::walk at_the_end({52223, 94399, 10}, hashspread::period);
  EXPECT_FALSE(at_the_end.can_draw());
  EXPECT_THROW(
      static_cast<void>(hashspread::walk({52223, 94399, 10}, hashspread::period + 1).draws()),
      std::invalid_argument);
}

// The records by the walk alone: every n whose spread passes all before it.
std::vector<hashspread::record> walked_records(const linear_hash& hash, std::uint64_t last) {
  std::vector<hashspread::record> found;
  hashspread::walk walk(hash);
  std::uint64_t highest = 0;
  while (walk.draws() < last) {
    walk.draw();
    const auto [emptiest, fullest] =
        std::minmax_element(walk.counts().begin(), walk.counts().end());
    if (*fullest - *emptiest > highest) {
      highest = *fullest - *emptiest;
      found.push_back({walk.draws(), highest});
    }
  }
  return found;
}

std::vector<hashspread::record> library_records(const linear_hash& hash, std::uint64_t last,
                                                unsigned thread_count) {
  std::vector<hashspread::record> found;
  const bool whole = hashspread::for_each_record(hash, last,
                                                 [&](const hashspread::record& r) {
                                                   found.push_back(r);
                                                   return true;
                                                 },
                                                 {.threads = thread_count});
  EXPECT_TRUE(whole);
  return found;
}

// Hashes whose records are few, many (an even multiplier: one every second draw), at every draw
// (A = 0), and none (one bucket), and bucket counts on either side of the program's ten; lasts
// that end inside a part and on its end.
TEST(records, on_any_number_of_threads_are_the_walk_s) {
  const std::vector<linear_hash> hashes = {
      {52223, 94399, 10},
      {2654435769, 7, 16},
      {2654435768, 0, 16},
      {0, 5, 2},
      {2654435761, 3, 1000},
      {12345, 0, 1},
      {4294967295, 1, 65536},
      {52222, 94399, 3},
      {2654435769, 1, 9},
      {2654435769, 1, 11},
      // The top bits in both words, and h mod B in a 64-bit word.
      hashspread::top_bits_hash(2654435769, 0, 4),
      hashspread::top_bits_hash(2654435768, 7, 10),
      hashspread::top_bits_hash(11400714819323198485U, 0, 10, 64),
      hashspread::top_bits_hash(~std::uint64_t{0}, 3, 1, 64),
      {11400714819323198485U, 1, 10, 64},
      {11400714819323198484U, ~std::uint64_t{0}, 1000, 64},
      // No top bits, one bucket, in both words.
      hashspread::top_bits_hash(2654435769, 0, 0),
      hashspread::top_bits_hash(11400714819323198485U, 5, 0, 64)};
  for (const linear_hash& hash : hashes) {
    for (const std::uint64_t last : {1ULL, 2ULL, 63ULL, 64ULL, 1000ULL, 300001ULL}) {
      // The walk looks at every bucket after every draw: long walks for few buckets only.
      if (last * hash.buckets > 40000000) {
        continue;
      }
      const std::vector<hashspread::record> expected = walked_records(hash, last);
      for (const unsigned threads : {1U, 2U, 3U, 8U}) {
        EXPECT_EQ(library_records(hash, last, threads), expected)
            << "A = " << hash.multiplier << ", B = " << hash.buckets << ", last = " << last << ", "
            << threads << " threads";
      }
    }
  }
}

// A last near 2^64 − 1 in a 64-bit word cuts into parts without passing it: the first records
// are the walk's on any number of threads.
TEST(records, up_to_the_largest_last_begin_as_the_walk) {
  const linear_hash hash = hashspread::top_bits_hash(11400714819323198485U, 0, 10, 64);
  const std::vector<hashspread::record> expected = walked_records(hash, 100000);
  ASSERT_GE(expected.size(), 5U);
  const std::uint64_t largest = ~std::uint64_t{0};
  for (const std::uint64_t last : {largest, largest - (std::uint64_t{1} << 22) + 1}) {
    for (const unsigned thread_count : {1U, 2U, 8U}) {
      std::vector<hashspread::record> found;
      const bool whole = hashspread::for_each_record(hash, last,
                                                     [&found](const hashspread::record& r) {
                                                       found.push_back(r);
                                                       return found.size() < 5;
                                                     },
                                                     {.threads = thread_count});
      EXPECT_FALSE(whole) << "last = " << last << ", " << thread_count << " threads";
      EXPECT_EQ(found, std::vector<hashspread::record>(expected.begin(), expected.begin() + 5))
          << "last = " << last << ", " << thread_count << " threads";
    }
  }
}

TEST(records, stop_where_the_callback_says) {
  for (const unsigned thread_count : {1U, 4U}) {
    std::vector<hashspread::record> found;
    const bool whole = hashspread::for_each_record({0, 0, 2}, 1000000,
                                                   [&](const hashspread::record& r) {
                                                     found.push_back(r);
                                                     return found.size() < 5;
                                                   },
                                                   {.threads = thread_count});
    EXPECT_FALSE(whole);
    const std::vector<hashspread::record> first_five = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    EXPECT_EQ(found, first_five) << thread_count << " threads";
  }
}

TEST(records, report_progress_at_every_step_in_order) {
  for (const unsigned threads : {1U, 3U}) {
    std::vector<std::uint64_t> reports;
    hashspread::records_options options{
        .threads = threads,
        .progress = [&](std::uint64_t made) { reports.push_back(made); },
        .progress_step = 100000};
    hashspread::for_each_record(
        golden_1000, 1000000, [](const hashspread::record&) { return true; }, options);
    ASSERT_FALSE(reports.empty()) << threads << " threads";
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.back(), 1000000U) << threads << " threads";
    // At least one report for each step: none may be skipped for a whole step.
    EXPECT_GE(reports.size(), 10U) << threads << " threads";
    EXPECT_GE(reports.front(), 100000U);
    // At most one report in each step.
    for (std::size_t i = 1; i < reports.size(); ++i) {
      EXPECT_LT(reports[i - 1] / 100000, reports[i] / 100000) << threads << " threads";
    }
  }
}

// Progress comes at every multiple of the step, in order, however many threads and however the
// parts fall: steps far smaller than a part, and steps that do not divide it.
TEST(records, report_progress_at_every_step_on_any_number_of_threads) {
  const std::uint64_t last = 1000000;
  for (const std::uint64_t step : {1000ULL, 999ULL, 62501ULL, 1ULL}) {
    std::vector<std::uint64_t> expected;
    for (std::uint64_t made = step; made <= last; made += step) {
      expected.push_back(made);
    }
    for (const unsigned thread_count : {1U, 2U, 3U, 8U}) {
      std::vector<std::uint64_t> reports;
      hashspread::records_options options{
          .threads = thread_count,
          .progress = [&](std::uint64_t made) { reports.push_back(made); },
          .progress_step = step};
      EXPECT_TRUE(hashspread::for_each_record(
          golden_1000, last, [](const hashspread::record&) { return true; }, options));
      EXPECT_EQ(reports, expected) << "step " << step << ", " << thread_count << " threads";
    }
  }
}

// Between the records, as the walk makes them: a record at n comes before the progress of a step
// at n or past it, and after every step before n.
TEST(records, report_progress_between_the_records_as_they_come) {
  const linear_hash many_records{2654435768, 0, 16};  // a record every second draw
  const std::uint64_t last = 300001;
  const auto record_at = [](std::uint64_t n) { return "record " + std::to_string(n); };
  const auto progress_at = [](std::uint64_t n) { return "progress " + std::to_string(n); };
  for (const std::uint64_t step : {1000ULL, 4097ULL}) {
    std::vector<std::string> expected;
    std::uint64_t next_step = step;
    for (const hashspread::record& r : walked_records(many_records, last)) {
      for (; next_step < r.n; next_step += step) {
        expected.push_back(progress_at(next_step));
      }
      expected.push_back(record_at(r.n));
    }
    for (; next_step <= last; next_step += step) {
      expected.push_back(progress_at(next_step));
    }
    for (const unsigned thread_count : {1U, 2U, 5U}) {
      std::vector<std::string> events;
      hashspread::for_each_record(
          many_records, last,
          [&](const hashspread::record& r) {
            events.push_back(record_at(r.n));
            return true;
          },
          {.threads = thread_count,
           .progress = [&](std::uint64_t made) { events.push_back(progress_at(made)); },
           .progress_step = step});
      EXPECT_EQ(events, expected) << "step " << step << ", " << thread_count << " threads";
    }
  }
}

// Threads 0 are taken as 1, as a caller that leaves the count out of a 1.3 call may pass; more
// than most_threads are refused, naming the count, before any thread starts.
TEST(records, take_0_threads_as_1_and_refuse_more_than_the_most) {
  const linear_hash hash{2654435769, 7, 16};
  EXPECT_EQ(library_records(hash, 100000, 0), walked_records(hash, 100000));
  const auto every = [](const hashspread::record&) { return true; };
  try {
    hashspread::for_each_record(hash, 1000, every, {.threads = hashspread::most_threads + 1});
    ADD_FAILURE() << "more than the most threads taken";
  } catch (const std::invalid_argument& refusal) {
    EXPECT_EQ(std::string(refusal.what()), "hashspread: threads is more than 1024: 1025");
  }
  EXPECT_THROW(hashspread::for_each_record(hash, 1000, every, {.threads = 4000000000U}),
               std::invalid_argument);
  // The most are taken, where the address space holds their stacks.
  if constexpr (sizeof(void*) >= 8) {
    EXPECT_EQ(library_records(hash, 1000, hashspread::most_threads), walked_records(hash, 1000));
  }
}

// A walk on several threads that its callback stops ends once the parts already taken are
// walked, with every thread: the callback waits at the first record, so that the threads have
// walked the parts they may take ahead and wait for the caller, who must wake them all. 2^32
// draws are 1024 parts, each of which takes its counts from the closed form in a new block, where
// a walk that stops has taken a few parts at most.
TEST(records, stopped_on_several_threads_walk_no_further_part) {
  const linear_hash one_record{2654435769, 0, 16};  // every bucket once in each 16 draws
  std::vector<std::uint64_t> reports;
  const std::int64_t before = blocks_taken;
  const bool whole =
      hashspread::for_each_record(one_record, hashspread::period,
                                  [](const hashspread::record&) {
                                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                    return false;
                                  },
                                  {.threads = 2,
                                   .progress = [&](std::uint64_t made) { reports.push_back(made); },
                                   .progress_step = 1});
  EXPECT_FALSE(whole);
  EXPECT_LT(blocks_taken - before, 100) << "allocations in a walk stopped at its first record";
  // Nothing past the stop at n = 1 is made in order: no report.
  EXPECT_EQ(reports, std::vector<std::uint64_t>{});
}

// The last draw is reported where it ends a step: a walk of one step, and a step of 0, taken as
// 1 (a report after every draw on one thread); 1024 draws end where a part ends.
TEST(records, report_progress_at_a_last_draw_that_ends_a_step) {
  for (const std::uint64_t step : {1024ULL, 0ULL}) {
    for (const unsigned threads : {1U, 3U}) {
      std::vector<std::uint64_t> reports;
      hashspread::records_options options{
          .threads = threads,
          .progress = [&](std::uint64_t made) { reports.push_back(made); },
          .progress_step = step};
      EXPECT_TRUE(hashspread::for_each_record(
          golden_1000, 1024, [](const hashspread::record&) { return true; }, options));
      ASSERT_FALSE(reports.empty()) << "step " << step << ", " << threads << " threads";
      EXPECT_EQ(reports.back(), 1024U) << "step " << step << ", " << threads << " threads";
      if (threads == 1) {
        EXPECT_EQ(reports.size(), step == 0 ? 1024U : 1U) << "step " << step;
      }
    }
  }
}

// A callback that throws reaches the caller as its exception, the threads stopped and joined.
TEST(records, pass_on_what_the_callback_throws) {
  for (const unsigned thread_count : {1U, 4U}) {
    EXPECT_THROW(hashspread::for_each_record({0, 0, 2}, 100000000,
                                             [](const hashspread::record& r) {
                                               if (r.n == 1000) {
                                                 throw std::runtime_error("enough");
                                               }
                                               return true;
                                             },
                                             {.threads = thread_count}),
                 std::runtime_error)
        << thread_count << " threads";
  }
}

// However many records the threads find ahead of the calling thread, what they hold waits in a
// few parts' bits: 2^26 draws with a record at every second one (33554432 records, 512 MiB as
// a list of n and spread) on 8 threads hold less than 16 MiB at once.
TEST(records, hold_bounded_memory_however_many_there_are) {
  const std::int64_t before = bytes_held;
  most_held = before;
  std::uint64_t records = 0;
  hashspread::for_each_record({2654435768, 0, 16}, std::uint64_t{1} << 26,
                              [&records](const hashspread::record&) {
                                ++records;
                                return true;
                              },
                              {.threads = 8});
  EXPECT_EQ(records, std::uint64_t{1} << 25);
  EXPECT_LT(most_held - before, std::int64_t{16} << 20) << "bytes held at once";
}

// Nor do the threads walk further ahead of a calling thread that is slow to take the records:
// while its callback waits at the first record, 8 threads may walk 16 of the 64 parts of 2^28
// draws, 8 MiB of bits, not all of them.
TEST(records, are_walked_a_few_parts_ahead_of_the_caller) {
  const std::int64_t before = bytes_held;
  most_held = before;
  hashspread::for_each_record({2654435769, 0, 16}, std::uint64_t{1} << 28,
                              [](const hashspread::record& r) {
                                if (r.n == 1) {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(500));
                                }
                                return true;
                              },
                              {.threads = 8});
  EXPECT_LT(most_held - before, std::int64_t{16} << 20) << "bytes held at once";
}

// Threads whose calls took blocks from their pools (the closed form past 16 buckets, the worst
// spread's tables) end, eight at a time, 32 times over, with the walk's answers. A thread gives
// its pool back at its exit; MinGW-w64's thread_local freed the pool's storage before its
// destructor ran, and a worker's exit read freed memory there (under Wine, now and then, a page
// fault).
TEST(threads, that_took_blocks_end_cleanly_with_the_walk_s_answers) {
  const linear_hash counted{2654435769, 12345, 1000};
  const linear_hash tabled{2654435769, 12345, 64};
  constexpr std::uint64_t n = 1000000;
  const std::vector<std::uint64_t> walked = hashspread::walked_counts(counted, n);
  const std::uint64_t worst = hashspread::walked_worst_spread(tabled, n).spread;
  for (int round = 0; round < 32; ++round) {
    std::vector<std::thread> threads;
    threads.reserve(8);
    std::atomic<int> right{0};
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&] {
        if (hashspread::closed_form_counts(counted, n) == walked &&
            hashspread::tabled_worst_spread(tabled, n) == worst) {
          ++right;
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    EXPECT_EQ(right, 8) << "round " << round;
  }
}

// The closed form keeps many buckets' residues in blocks that it takes again for the next tally:
// ten tallies at 65536 buckets hold no more than the first did.
TEST(closed_form, holds_no_more_memory_after_many_tallies) {
  const linear_hash many{2654435769, 0, 65536};
  static_cast<void>(hashspread::closed_form_counts(many, hashspread::period - 1));
  const std::int64_t after_one = bytes_held;
  for (int k = 0; k < 10; ++k) {
    static_cast<void>(hashspread::closed_form_counts(many, hashspread::period - 1 - k));
  }
  EXPECT_LE(bytes_held - after_one, 1 << 20) << "bytes held after ten more tallies";
}

// It keeps them for one number of buckets at a time: tallies on one thread that change between
// 65536 and 4093 buckets, eight times over, hold no more than the first two did (each change
// that kept the other size's blocks would hold about 16 MiB more).
TEST(closed_form, holds_no_more_memory_as_the_buckets_change) {
  const linear_hash many{2654435769, 0, 65536};
  const linear_hash fewer{2654435769, 0, 4093};
  const auto change_twice = [&](std::uint64_t n) {
    static_cast<void>(hashspread::closed_form_counts(many, n));
    static_cast<void>(hashspread::closed_form_counts(fewer, n));
  };
  change_twice(hashspread::period - 1);
  const std::int64_t after_one = bytes_held;
  for (int k = 0; k < 8; ++k) {
    change_twice(hashspread::period - 2 - static_cast<std::uint64_t>(k));
  }
  EXPECT_LE(bytes_held - after_one, 1 << 20) << "bytes held after sixteen more changes";
}

}  // namespace
