#include "hashspread/records.hpp"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "progress_in_order.h"
#include "record_descent.h"
#include "record_walk.h"

// Why the records of a part are a bit per draw: one draw raises one count by 1, so the fullest
// count or the emptiest moves by at most 1 and the spread by at most 1. A record is therefore the
// one before it plus 1: the records of a part are told by where they stand alone, and the k-th
// after the part's start has the spread there plus k.
namespace hashspread {
namespace {

// Parts of at most this many draws: big enough that the closed form at a part's start costs
// less than walking it, small enough that a part's bits (512 KiB) are few in memory.
constexpr std::uint64_t most_part = std::uint64_t{1} << 22;
// Parts each thread may walk ahead of the one taken in order: what bounds the memory.
constexpr std::uint64_t parts_ahead_per_thread = 2;

using detail::progress_in_order;
using detail::walk_after;
using detail::walk_records;
using detail::walk_state;

using record_sink = std::function<bool(const record&)>;

// Where a walk starts: its first draw, and the best spread before it, which its records pass.
struct walk_start {
  std::uint64_t first = 0;
  std::uint64_t best = 0;
};

// Every draw from `from.first` on, on the calling thread, from the closed form's counts there
// (none for draw 0), with progress at every step.
template <typename word_type>
bool walk_alone(const linear_hash& hash, walk_start from, std::uint64_t last,
                const record_sink& found, const records_options& options,
                progress_in_order& progress) {
  walk_state<word_type> walk = walk_after<word_type>(hash, from.first);
  walk.highest = from.best;
  const auto emit = [&](std::uint64_t n, std::uint64_t reached) { return found({n, reached}); };
  const std::uint64_t step =
      options.progress ? std::max<std::uint64_t>(options.progress_step, 1) : last;
  while (walk.draws < last) {
    // On to the next multiple of the step, or to `last`, without passing 2^64 − 1.
    const std::uint64_t to_step = step - walk.draws % step;
    const std::uint64_t end = last - walk.draws <= to_step ? last : walk.draws + to_step;
    if (!walk_records(walk, end, emit)) {
      return false;
    }
    progress.reach(walk.draws);
  }
  return true;
}

// A part's records: a bit for each of its draws, set where the part's spread passes every one
// since the part's start; and the spread there.
struct part_records {
  // cppcheck-suppress unusedStructMember ; walk_on_threads uses it, a template cppcheck 2.10 misses
  std::vector<std::uint64_t> bits;
  std::uint64_t start_spread = 0;
  bool ready = false;
};

struct shared_walk {
  std::mutex lock;
  std::condition_variable changed;
  std::uint64_t next_part = 0;  // the next part a thread takes
  std::uint64_t merged = 0;     // the parts taken in order so far
  bool stopped = false;
  // Part p in slot p % slots.size().
  // cppcheck-suppress unusedStructMember ; walk_on_threads uses it, a template cppcheck 2.10 misses
  std::vector<part_records> slots;
};

// However the calling thread leaves the walk (a callback may throw), the threads stop after the
// part they walk and are joined first.
struct stop_and_join {
  shared_walk* shared = nullptr;
  std::vector<std::thread>* workers = nullptr;

  ~stop_and_join() {
    {
      const std::scoped_lock held(shared->lock);
      shared->stopped = true;
    }
    shared->changed.notify_all();
    for (std::thread& worker : *workers) {
      worker.join();
    }
  }
};

// The draws cut into parts that the threads take in order, each walked from the closed form's
// counts at its start; the calling thread takes each part's records in order, as far as they
// pass the records before them, so that the table is the one walk's, and its progress with them.
template <typename word_type>
bool walk_on_threads(const linear_hash& hash, walk_start from, std::uint64_t last,
                     const record_sink& found, const records_options& options,
                     progress_in_order& progress) {
  const std::uint64_t parts_wanted = std::uint64_t{options.threads} * 8;
  const std::uint64_t draws = last - from.first;
  // Rounded up without passing 2^64 − 1, which a 64-bit word's last may be.
  const std::uint64_t part_size =
      std::min(most_part, std::max<std::uint64_t>((draws - 1) / parts_wanted + 1, 64));
  const std::uint64_t parts = (draws - 1) / part_size + 1;
  const auto part_end = [&](std::uint64_t low) {
    return last - low < part_size ? last : low + part_size;
  };
  shared_walk shared;
  shared.slots.resize(std::uint64_t{options.threads} * parts_ahead_per_thread);
  const std::uint64_t window = shared.slots.size();

  const auto work = [&] {
    for (;;) {
      std::uint64_t part = 0;
      {
        std::unique_lock held(shared.lock);
        shared.changed.wait(held, [&] {
          return shared.stopped || shared.next_part >= parts ||
                 shared.next_part < shared.merged + window;
        });
        if (shared.stopped || shared.next_part >= parts) {
          return;
        }
        part = shared.next_part++;
      }
      part_records& slot = shared.slots[part % window];
      const std::uint64_t low = from.first + part * part_size;
      const std::uint64_t end = part_end(low);
      slot.bits.assign((end - low + 63) / 64, 0);
      walk_state<word_type> walk = walk_after<word_type>(hash, low);
      slot.start_spread = walk.highest;
      walk_records(walk, end, [&](std::uint64_t n, std::uint64_t /*spread*/) {
        const std::uint64_t at = n - low - 1;
        slot.bits[at / 64] |= std::uint64_t{1} << (at % 64);
        return true;
      });
      const std::scoped_lock held(shared.lock);
      slot.ready = true;
      shared.changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  const stop_and_join joined{.shared = &shared, .workers = &workers};
  workers.reserve(options.threads);
  for (unsigned i = 0; i < options.threads; ++i) {
    workers.emplace_back(work);
  }

  bool whole = true;
  std::uint64_t highest = from.best;
  for (std::uint64_t part = 0; part < parts && whole; ++part) {
    part_records& slot = shared.slots[part % window];
    {
      std::unique_lock held(shared.lock);
      shared.changed.wait(held, [&] { return slot.ready; });
    }
    const std::uint64_t low = from.first + part * part_size;
    std::uint64_t reached = slot.start_spread;
    for (std::size_t word = 0; word < slot.bits.size() && whole; ++word) {
      for (std::uint64_t bits = slot.bits[word]; bits != 0 && whole; bits &= bits - 1) {
        ++reached;
        if (reached > highest) {
          highest = reached;
          const std::uint64_t n =
              low + word * 64 + static_cast<unsigned>(std::countr_zero(bits)) + 1;
          // The steps before this draw first, as on one thread.
          progress.reach(n - 1);
          whole = found({n, reached});
        }
      }
    }
    {
      const std::scoped_lock held(shared.lock);
      slot.ready = false;
      ++shared.merged;
      shared.stopped = !whole;
      shared.changed.notify_all();
    }
    if (whole) {
      progress.reach(part_end(low));
    }
  }
  return whole;
}

template <typename word_type>
bool walk_records_of_word(const linear_hash& hash, walk_start from, std::uint64_t last,
                          const record_sink& found, const records_options& options,
                          progress_in_order& progress) {
  return options.threads <= 1
             ? walk_alone<word_type>(hash, from, last, found, options, progress)
             : walk_on_threads<word_type>(hash, from, last, found, options, progress);
}

bool walk_from(const linear_hash& hash, walk_start from, std::uint64_t last,
               const record_sink& found, const records_options& options,
               progress_in_order& progress) {
  return hash.word == 32
             ? walk_records_of_word<std::uint32_t>(hash, from, last, found, options, progress)
             : walk_records_of_word<std::uint64_t>(hash, from, last, found, options, progress);
}

}  // namespace

namespace {

void check_records_call(const linear_hash& hash, std::uint64_t last,
                        const records_options& options) {
  check_hash(hash);
  if (last == 0 || last > most_draws(hash)) {
    throw std::invalid_argument("hashspread: last is not from 1 to " +
                                std::to_string(most_draws(hash)) + ": " + std::to_string(last));
  }
  if (options.threads > most_threads) {
    throw std::invalid_argument("hashspread: threads is more than " + std::to_string(most_threads) +
                                ": " + std::to_string(options.threads));
  }
}

}  // namespace

namespace detail {

bool records_by_walk(const linear_hash& hash, std::uint64_t last, const record_sink& found,
                     const records_options& options) {
  check_records_call(hash, last, options);
  progress_in_order progress(options);
  return walk_from(hash, {}, last, found, options, progress);
}

}  // namespace detail

bool for_each_record(const linear_hash& hash, std::uint64_t last, const record_sink& found,
                     const records_options& options) {
  check_records_call(hash, last, options);
  if (hash.buckets == 1) {
    // One bucket never spreads: no record, only the progress.
    detail::progress_in_order(options).reach(last);
    return true;
  }
  progress_in_order progress(options);
  if (!detail::may_descend(hash, last, options.threads)) {
    return walk_from(hash, {}, last, found, options, progress);
  }
  // The descent hands the rest to the walk where the records come so thick that the walk
  // costs less.
  const detail::descent_end end =
      detail::records_by_descent(hash, last, found, options, progress, false);
  if (end.result != detail::descent_result::walk_rest) {
    return end.result == detail::descent_result::whole;
  }
  return walk_from(hash, {end.walk_from, end.best}, last, found, options, progress);
}

}  // namespace hashspread
