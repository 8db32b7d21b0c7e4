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
  // part starts. 1 walks every draw on the calling thread, from draw 0, standing on nothing else;
  // 0 is taken as 1; more than most_threads is refused.
  unsigned threads = 1;
  // Called on the calling thread, if given, with how many draws have been made: with every
  // multiple of progress_step up to `last`, in order, however many threads (so how often it comes
  // does not depend on the clock or on the parts); a progress_step of 0 is taken as 1. Each
  // record with an n up to a multiple comes before that multiple's call.
  std::function<void(std::uint64_t draws)> progress{};
  std::uint64_t progress_step = std::uint64_t{1} << 24;
};

// Calls `found` with each record among the draws 0 … last−1 (last from 1 to most_draws(hash)), in
// order of n, on the calling thread; `found` returns false to stop the walk there. True when the
// walk reached `last`, false when `found` stopped it. A callback and not an iterator: the walk on
// several threads stays where it belongs, behind one call that starts its threads and joins
// them, however the caller stops. Memory stays bounded: the threads work at most a few parts
// ahead of the calling thread, and a part keeps a bit per draw, not a list of its records.
// std::invalid_argument for a hash or a `last` it does not answer for, or more than most_threads
// threads.
bool for_each_record(const linear_hash& hash, std::uint64_t last,
                     const std::function<bool(const record&)>& found,
                     const records_options& options = {});

}  // namespace hashspread
