// The records by the descent through the pair tables: where for_each_record takes it rather than
// the walk, and the descent itself, for the tests that hold it to the walk and the benchmark that
// times the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"
#include "progress_in_order.h"

namespace hashspread::detail {

// The most the descent's tree of segments may hold, tables and nodes: past it the walk is taken.
inline constexpr std::uint64_t most_descent_bytes = std::uint64_t{1} << 30;

// What the descent would hold and do for the records of `hash` up to `last`, from a dry run of
// its path: no tables are made.
struct descent_plan {
  std::size_t nodes = 0;    // segments of the tree, each with B + B² numbers
  std::uint64_t bytes = 0;  // their tables and nodes, in 64 bits whatever size_t is
  double build_ns = 0;      // the predicted cost of joining them
  double walk_ns = 0;       // and of the walk on `threads` threads, for the rule
};
descent_plan descent_plan_of(const linear_hash& hash, std::uint64_t last, unsigned threads);

// for_each_record's choice, made before any table is built: false where the walk is surely the
// cheaper way (the tree's joins would cost more than a sixteenth of it) or the tree would pass
// most_descent_bytes.
bool may_descend(const linear_hash& hash, std::uint64_t last, unsigned threads);

// How the descent ended: every record found, stopped by the callback, or handed to the walk
// from `walk_from` on, where the records came so thick that walking the rest costs less.
enum class descent_result : std::uint8_t { whole, stopped, walk_rest };
struct descent_end {
  descent_result result = descent_result::whole;
  std::uint64_t walk_from = 0;
  std::uint64_t best = 0;  // the best spread before walk_from
};

// The records of for_each_record by the descent, with its progress (which goes on in
// `progress`) and its stop. With `forced` it never hands over, whatever the cost, for the tests
// that compare it with the walk; std::invalid_argument past 1024 buckets or most_descent_bytes.
descent_end records_by_descent(const linear_hash& hash, std::uint64_t last,
                               const std::function<bool(const record&)>& found,
                               const records_options& options, progress_in_order& progress,
                               bool forced);

// The same with a progress of its own.
descent_result records_by_descent(const linear_hash& hash, std::uint64_t last,
                                  const std::function<bool(const record&)>& found,
                                  const records_options& options, bool forced);

// The records of for_each_record by the walk of every draw, whatever it costs: on one thread
// from draw 0, or on options.threads from the closed form's counts at each part's start.
bool records_by_walk(const linear_hash& hash, std::uint64_t last,
                     const std::function<bool(const record&)>& found,
                     const records_options& options);

}  // namespace hashspread::detail
