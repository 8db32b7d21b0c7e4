#include "exhaustive.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "draw_by_draw.h"
#include "linear_draw_by_draw.h"
#include "linear_worst_by_draw.h"
#include "parallel_range.h"

namespace {

// Threads add to the shared progress count this often, not at every n.
constexpr std::uint64_t progress_step = 4096;

template <typename walk_type, typename matcher>
struct shared_work {
  // cppcheck-suppress unusedStructMember ; check_parts uses it, a template cppcheck does not read
  const walk_type* start = nullptr;  // the reference at n = first
  // cppcheck-suppress unusedStructMember ; check_parts uses it, a template cppcheck does not read
  range_parts parts{0, 0, 1};
  const matcher* matches = nullptr;  // whether the tally under test at n equals the reference
  std::atomic<std::uint64_t> next_part{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<unsigned> threads_done{0};
  std::mutex results_lock{};
  exhaustive_result result{};
};

void keep_smallest(std::vector<std::uint64_t>& kept, std::uint64_t n) {
  kept.insert(std::upper_bound(kept.begin(), kept.end(), n), n);
  if (kept.size() > mismatches_kept) {
    kept.pop_back();
  }
}

// Takes parts in increasing order, so this thread's one walk only ever moves forward.
template <typename work_type>
void check_parts(work_type& work) {
  auto walk = *work.start;
  std::uint64_t mismatches = 0;
  std::vector<std::uint64_t> first_mismatches;
  std::uint64_t unreported = 0;
  for (std::uint64_t part; (part = work.next_part.fetch_add(1)) < work.parts.count;) {
    const auto [low, high] = work.parts.part(part);
    // Up to `high` included, which may be 2^64 - 1: the loop ends on it, not past it.
    for (std::uint64_t n = low;; ++n) {
      walk.walk_to(n);
      if (!(*work.matches)(n, walk)) {
        ++mismatches;
        if (first_mismatches.size() < mismatches_kept) {
          first_mismatches.push_back(n);
        }
      }
      if (++unreported == progress_step) {
        work.checked += unreported;
        unreported = 0;
      }
      if (n == high) {
        break;
      }
    }
  }
  work.checked += unreported;
  const std::scoped_lock lock(work.results_lock);
  work.result.mismatches += mismatches;
  for (const std::uint64_t n : first_mismatches) {
    keep_smallest(work.result.first_mismatches, n);
  }
  ++work.threads_done;
}

// The range cut into parts that `threads` threads take in order, each walking its own copy of
// `start`, the reference walked to `first` once; progress reported on the calling thread.
template <typename walk_type, typename matcher>
exhaustive_result check_range(const walk_type& start, std::uint64_t first, std::uint64_t last,
                              unsigned threads, matcher matches,
                              const std::function<void(std::uint64_t)>& progress,
                              std::chrono::milliseconds progress_interval) {
  threads = std::max(threads, 1U);
  shared_work<walk_type, matcher> work{
      .start = &start,
      .parts = range_parts(first, last, range_parts::size_for(first, last, threads)),
      .matches = &matches};
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back(check_parts<shared_work<walk_type, matcher>>, std::ref(work));
  }
  if (progress) {
    using clock = std::chrono::steady_clock;
    const auto nap = std::min(progress_interval, std::chrono::milliseconds(50));
    auto next_report = clock::now() + progress_interval;
    while (work.threads_done < threads) {
      std::this_thread::sleep_for(nap);
      if (clock::now() >= next_report) {
        progress(work.checked);
        next_report += progress_interval;
      }
    }
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  work.result.checked = work.checked;
  if (progress) {
    progress(work.result.checked);
  }
  return work.result;
}

}  // namespace

exhaustive_result check_every_n(std::uint64_t first, std::uint64_t last, unsigned threads,
                                tally_under_test tally_to_check,
                                const std::function<void(std::uint64_t)>& progress,
                                std::chrono::milliseconds progress_interval) {
  // One walk up to the range, shared by every thread: a slice near 2^31 then costs one walk
  // of 2^31 draws, not one per thread.
  draw_by_draw start;
  start.walk_to(first);
  const auto matches = [tally_to_check](std::uint64_t n, const draw_by_draw& walk) {
    return tally_to_check(n) == walk.counts;
  };
  return check_range(start, first, last, threads, matches, progress, progress_interval);
}

exhaustive_result check_every_n_of(const hashspread::linear_hash& hash, std::uint64_t first,
                                   std::uint64_t last, unsigned threads,
                                   linear_tally_under_test tally_to_check,
                                   const std::function<void(std::uint64_t)>& progress,
                                   std::chrono::milliseconds progress_interval) {
  hashspread::check_hash(hash);
  // From draw 0 while that walk is a matter of seconds; past 2^32 draws (a 64-bit word) it could
  // take years, so the walk starts at `first` from the closed form's counts there: each of its
  // steps on is checked, not the counts at `first` themselves.
  constexpr std::uint64_t longest_walk_from_draw_0 = std::uint64_t{1} << 32;
  linear_draw_by_draw start =
      first <= longest_walk_from_draw_0
          ? linear_draw_by_draw(hash)
          : linear_draw_by_draw(hash, first, hashspread::closed_form_counts(hash, first));
  start.walk_to(first);
  const auto matches = [&hash, tally_to_check](std::uint64_t n, const linear_draw_by_draw& walk) {
    return tally_to_check(hash, n) == walk.counts;
  };
  return check_range(start, first, last, threads, matches, progress, progress_interval);
}

exhaustive_result check_worst_of(const hashspread::linear_hash& hash, std::uint64_t first,
                                 std::uint64_t last, unsigned threads,
                                 linear_worst_under_test worst_to_check,
                                 const std::function<void(std::uint64_t)>& progress,
                                 std::chrono::milliseconds progress_interval) {
  hashspread::check_hash(hash);
  if (last > most_worst_checked) {
    throw std::invalid_argument("check_worst_of: the walk from draw 0 goes to 4294967296, not " +
                                std::to_string(last));
  }
  // One walk from draw 0 to the range, which each thread's copy walks on from.
  linear_worst_by_draw start(hash);
  start.walk_to(first);
  const auto matches = [&hash, worst_to_check](std::uint64_t n, const linear_worst_by_draw& walk) {
    return worst_to_check(hash, n) == walk.worst;
  };
  return check_range(start, first, last, threads, matches, progress, progress_interval);
}
