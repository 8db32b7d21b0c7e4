// The records of a linear hash's spread: each n at which the fullest bucket's count minus the
// emptiest's, after the draws 0 … n−1, passes every spread before it.
#pragma once

#include <cstdint>
#include <functional>

#include "linear_hash.hpp"

namespace hashspread {

struct record {
  std::uint64_t n = 0;
  std::uint64_t spread = 0;

  friend bool operator==(const record&, const record&) = default;
};

// The most threads a walk takes: each holds a stack, its counts and two parts' bits (up to 1 MiB).
inline constexpr unsigned most_threads = 1024;

struct records_options {
  // Threads that walk parts of the draws at once, each from the closed form's counts where its
  // part starts; 1 walks on the calling thread. 0 is taken as 1; more than most_threads is
  // refused. The descent runs on the calling thread: the threads only make the walk cheaper,
  // and so weigh in the choice of the way.
  unsigned threads = 1;
  // Called on the calling thread, if given, with how many draws have been made: with every
  // multiple of progress_step up to `last`, in order, however many threads (so how often it comes
  // does not depend on the clock or on the parts); a progress_step of 0 is taken as 1. Each
  // record with an n up to a multiple comes before that multiple's call. That is last /
  // progress_step calls whichever way the records are found: the descent passes over up to
  // 2^64 − 1 draws in milliseconds, so for such a `last` choose a step to match (the records
  // tool takes a 1024th of it).
  std::function<void(std::uint64_t draws)> progress{};
  std::uint64_t progress_step = std::uint64_t{1} << 24;
};

// Calls `found` with each record among the draws 0 … last−1 (last from 1 to most_draws(hash)), in
// order of n, on the calling thread; `found` returns false to stop there. True when the records
// reached `last`, false when `found` stopped them. They are found the cheaper way: up to 1024
// buckets and from 2^16 draws on, by a descent through the worst spread's pair tables, which
// passes over the draws that cannot hold a record (milliseconds up to 2^64 − 1 for a hash that
// spreads evenly; its tree of tables holds at most 1 GiB, 169 MB for the 64-bit golden hash at
// 256 buckets up to 2^64 − 1), and hands the rest to the walk where the records come at almost
// every draw; otherwise by the walk of every draw, on options.threads. A callback and not an
// iterator: the walk on several threads stays where it belongs, behind one call that starts its
// threads and joins them, however the caller stops. Memory stays bounded: the threads work at
// most a few parts ahead of the calling thread, and a part keeps a bit per draw, not a list of
// its records. std::invalid_argument for a hash or a `last` it does not answer for, or more than
// most_threads threads.
bool for_each_record(const linear_hash& hash, std::uint64_t last,
                     const std::function<bool(const record&)>& found,
                     const records_options& options = {});

}  // namespace hashspread
