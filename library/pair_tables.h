// The pair tables of the worst spread: a segment of the closed form's path with, beside the
// counts of its rights by residue, the most that one residue's count gets above another's over
// its prefixes, and how two such segments join. Shared by the worst spread (worst_spread.cpp)
// and the descent of the records (record_descent.cpp), which join them along the same path.
// Why the join is what it is: worst_spread.cpp.
#pragma once

#include <algorithm>
#include <cstdint>

#include "block_pool.h"

namespace hashspread::detail {

// A segment's D and M are a block of B + B² numbers (B + 2·B² with the firsts) of a
// detail::block_pool, or none (all 0): a path makes and drops a few hundred segments.
using table_pool = block_pool;
using tables = pooled_block;

struct table_segment {
  std::uint64_t rights = 0;
  std::uint64_t shift = 0;  // what it adds to the residues after it, mod B, as in the closed form
  tables sums{};            // D_r, then P_ij = M_ij + D_j at B + i·B + j; none without rights
};

// With `firsts`, a segment also keeps F_ij, the rights of the first of its prefixes where M_ij is
// reached (0: the empty one), B² numbers more: where the second segment's term wins, strictly, it
// is S1's rights plus F(S2); on a tie S1's own prefix comes first.
template <bool firsts>
struct table_joiner {
  using part = table_segment;
  std::uint64_t buckets = 1;
  table_pool* pool = nullptr;

  // `second` joined onto the end of `into`, in place.
  void append(part& into, const part& second) const {
    if (second.rights == 0 && second.shift == 0) {
      return;
    }
    const std::uint64_t by = into.shift;
    const std::uint64_t shift = by + second.shift;
    into.shift = shift < buckets ? shift : shift - buckets;
    if (second.rights == 0 || second.sums.empty()) {
      return;
    }
    if (into.sums.empty()) {
      // Onto no rights (D = P = F = 0) the join is the second's tables moved by `by`: as
      // P_ij >= D_j, max(D_{j−by}, P_{i−by, j−by}) is the latter, and F follows it.
      into.sums.take(*pool);
      into.rights = second.rights;
      move_tables(into.sums.data(), second.sums.data(), by);
      return;
    }
    const std::uint64_t rights_before = into.rights;
    into.rights += second.rights;
    join_tables(into.sums.data(), second.sums.data(), by, rights_before);
  }

  // The first segment's D and P (in `first`) joined with the second's, whose residue r lands
  // on r + by: row i of the result takes row i − by of the second, its columns moved by `by`.
  //     P_ij = max(P_ij(S1) + D_{j−by}(S2), D_i(S1) + P_{i−by, j−by}(S2))
  // (M_ij + D_j of the whole), two sums of counts of the whole's rights: neither wraps.
  void join_tables(std::uint64_t* first, const std::uint64_t* second, std::uint64_t by,
                   std::uint64_t rights_before) const {
    const std::uint64_t b = buckets;
    std::uint64_t* const d = first;
    const std::uint64_t* const d_second = second;
    for (std::uint64_t i = 0; i < b; ++i) {
      const std::uint64_t from = i >= by ? i - by : i + b - by;
      std::uint64_t* const row = first + b + i * b;
      const std::uint64_t* const row_second = second + b + from * b;
      const std::uint64_t d_i = d[i];
      const std::uint64_t split = b - by;
      if constexpr (firsts) {
        std::uint64_t* const at = row + b * b;
        const std::uint64_t* const at_second = row_second + b * b;
        raise_run_first(row + by, row_second, d_second, d_i, split, at + by, at_second,
                        rights_before);
        raise_run_first(row, row_second + split, d_second + split, d_i, by, at, at_second + split,
                        rights_before);
      } else {
        static_cast<void>(rights_before);
        raise_run(row + by, row_second, d_second, d_i, split);
        raise_run(row, row_second + split, d_second + split, d_i, by);
      }
    }
    const std::uint64_t split = b - by;
    for (std::uint64_t r = 0; r < split; ++r) {
      d[r + by] += d_second[r];
    }
    for (std::uint64_t r = split; r < b; ++r) {
      d[r - split] += d_second[r];
    }
  }

  // The second's D, P (and F) moved by `by` into `first`: a copy where by = 0.
  void move_tables(std::uint64_t* first, const std::uint64_t* second, std::uint64_t by) const {
    const std::uint64_t b = buckets;
    if (by == 0) {
      std::copy_n(second, pool->size(), first);
      return;
    }
    const std::uint64_t split = b - by;
    const auto move_run = [by, split](std::uint64_t* to, const std::uint64_t* from) {
      std::copy_n(from, split, to + by);
      std::copy_n(from + split, by, to);
    };
    move_run(first, second);
    const std::uint64_t tables = firsts ? 2 : 1;
    for (std::uint64_t t = 0; t < tables; ++t) {
      const std::uint64_t start = b + t * b * b;
      for (std::uint64_t i = 0; i < b; ++i) {
        const std::uint64_t from = i >= by ? i - by : i + b - by;
        move_run(first + start + i * b, second + start + from * b);
      }
    }
  }

  static void raise_run(std::uint64_t* row, const std::uint64_t* row_second,
                        const std::uint64_t* d_second, std::uint64_t d_i, std::uint64_t length) {
    for (std::uint64_t j = 0; j < length; ++j) {
      row[j] = std::max(row[j] + d_second[j], d_i + row_second[j]);
    }
  }

  static void raise_run_first(std::uint64_t* row, const std::uint64_t* row_second,
                              const std::uint64_t* d_second, std::uint64_t d_i,
                              std::uint64_t length, std::uint64_t* at,
                              const std::uint64_t* at_second, std::uint64_t rights_before) {
    for (std::uint64_t j = 0; j < length; ++j) {
      const std::uint64_t kept = row[j] + d_second[j];
      const std::uint64_t joined = d_i + row_second[j];
      if (joined > kept) {
        row[j] = joined;
        at[j] = rights_before + at_second[j];
      } else {
        row[j] = kept;
      }
    }
  }
};

}  // namespace hashspread::detail
