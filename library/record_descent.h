// The records by the descent through the pair tables: where for_each_record takes it rather than
// the walk, and the descent itself, for the tests that hold it to the walk and the benchmark that
// times the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"

namespace hashspread::detail {

// The most the descent's tree of segments may hold, tables and nodes: past it the walk is taken.
inline constexpr std::size_t most_descent_bytes = std::size_t{1} << 30;

// What the descent would hold and do for the records of `hash` up to `last`, from a dry run of
// its path: no tables are made.
struct descent_plan {
  std::size_t nodes = 0;   // segments of the tree, each with B + B² numbers
  std::size_t bytes = 0;   // their tables and nodes
  double build_ns = 0;     // the predicted cost of joining them
  double walk_ns = 0;      // and of the walk on `threads` threads, for the rule
};
descent_plan descent_plan_of(const linear_hash& hash, std::uint64_t last, unsigned threads);

// for_each_record's choice, made before any table is built: false where the walk is surely the
// cheaper way or the tree would pass most_descent_bytes. Where it is true the descent builds the
// tree, learns from it how many records there are and how deep it is, and may still walk.
bool may_descend(const linear_hash& hash, std::uint64_t last, unsigned threads);

// How the records were found: by the descent, or by `walk` where the tree showed the walk the
// cheaper way.
enum class descent_result { whole, stopped, walk_instead };

// The records of for_each_record by the descent, with its progress and its stop. With `forced`,
// it descends whatever the cost (std::invalid_argument past 1024 buckets or most_descent_bytes),
// for the tests that compare it with the walk; otherwise it answers walk_instead where the walk is
// predicted the cheaper way, having found no record.
descent_result records_by_descent(const linear_hash& hash, std::uint64_t last,
                                  const std::function<bool(const record&)>& found,
                                  const records_options& options, bool forced);

}  // namespace hashspread::detail
