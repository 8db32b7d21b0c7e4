// Compares a tally with the draw-by-draw reference at every n of a range, on several threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "hashspread.h"
#include "hashspread/linear_hash.hpp"
#include "hashspread/worst_spread.hpp"

struct exhaustive_result {
  std::uint64_t checked = 0;                      // how many n were compared
  std::uint64_t mismatches = 0;                   // how many of them differed
  std::vector<std::uint64_t> first_mismatches{};  // the smallest few that differed, in order
};

using tally_under_test = bucket_counts (*)(std::uint64_t draws);

// How many of the first mismatches are kept.
inline constexpr std::size_t mismatches_kept = 10;

// Compares `tally_to_check` with the reference at every n from `first` to `last` inclusive
// (last at most 2^31). The reference is walked draw by draw from 0 to `first` once;
// the range is then cut into parts that `threads` threads take in order, each walking its own
// copy of that reference forward, so no part relies on the tally it checks. `progress`, if
// given, is called on the calling thread about every `progress_interval` and once at the end
// with how many n have been compared so far.
exhaustive_result check_every_n(
    std::uint64_t first, std::uint64_t last, unsigned threads, tally_under_test tally_to_check,
    const std::function<void(std::uint64_t)>& progress = {},
    std::chrono::milliseconds progress_interval = std::chrono::seconds(1));

// The same for any linear hash: a tally of it (its closed form, by the tool) against the tool's
// own walk of its draws (linear_draw_by_draw.h) at every n from `first` to `last` inclusive, up
// to most_draws(hash). Past 2^32 the walk starts at `first` from the closed form's counts there.
// std::invalid_argument for a hash the library does not answer for.
using linear_tally_under_test = std::vector<std::uint64_t> (*)(const hashspread::linear_hash& hash,
                                                               std::uint64_t draws);
exhaustive_result check_every_n_of(
    const hashspread::linear_hash& hash, std::uint64_t first, std::uint64_t last, unsigned threads,
    linear_tally_under_test tally_to_check, const std::function<void(std::uint64_t)>& progress = {},
    std::chrono::milliseconds progress_interval = std::chrono::seconds(1));

// The worst spread up to n with the first n that reaches it (the library's worst_spread_reached,
// by the tool) against the tool's own walk (linear_worst_by_draw.h) at every n from `first` to
// `last` inclusive. The worst spread at n hangs on every draw before it, so the walk starts at
// draw 0 whatever `first`, and `last` goes up to 2^32 (most_worst_checked), in either word:
// std::invalid_argument past it, or for a hash the library does not answer for.
inline constexpr std::uint64_t most_worst_checked = std::uint64_t{1} << 32;
using linear_worst_under_test =
    hashspread::worst_spread_found (*)(const hashspread::linear_hash& hash, std::uint64_t draws);
exhaustive_result check_worst_of(
    const hashspread::linear_hash& hash, std::uint64_t first, std::uint64_t last, unsigned threads,
    linear_worst_under_test worst_to_check, const std::function<void(std::uint64_t)>& progress = {},
    std::chrono::milliseconds progress_interval = std::chrono::seconds(1));
