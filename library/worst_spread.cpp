#include "hashspread/worst_spread.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "block_pool.h"
#include "bucket_line.h"
#include "cheaper_way.h"
#include "hashspread/linear_hash.hpp"
#include "pair_tables.h"
#include "walk_kernel.h"
#include "wide_word.h"
#include "worst_spread.h"

// Why the pair tables give the worst spread.
//
// The closed form (linear_hash.cpp) sums a segment of the path of draws by its rights, its shift
// and the counts D_r of its rights by residue r. Beside D, a segment here keeps, for each ordered
// pair of residues (i, j), M_ij: the largest count_i − count_j over the segment's prefixes, the
// counts taken from the segment's start and the empty prefix included, so M_ij >= 0. A prefix of
// S1·S2 is a prefix of S1, or all of S1 and a prefix of S2 whose residues S1 moves by its shift
// s, so
//     M_ij(S1·S2) = max(M_ij(S1), D_i(S1) − D_j(S1) + M_{i−s, j−s}(S2)),
// which is associative (a maximum over the prefixes of the whole, however grouped): the same
// path and powers (detail::euclid_path, detail::append_power) join these segments too. The
// spread after a prefix is the largest count_i − count_j over the pairs, so the worst spread over
// all prefixes is the largest entry of the pairs, once draw 0's bucket is added and the residues
// are moved to buckets as the closed form moves them.
//
// A segment holds P_ij = M_ij + D_j rather than M_ij, which joins as
//     P_ij(S1·S2) = max(P_ij(S1) + D_{j−s}(S2), D_i(S1) + P_{i−s, j−s}(S2)):
// two sums and a maximum, no difference. Both sums are at most the rights of S1·S2 (P_ij is
// count_i of a prefix plus count_j of the rest), so the numbers stay unsigned and below 2^64,
// where a signed count_i − count_j would not (A = 0 in a 64-bit word reaches 2^64 − 2).
namespace hashspread {
namespace {

using detail::table_joiner;
using detail::table_pool;
using detail::table_segment;

constexpr std::uint64_t kept_pool_buckets = 256;
constexpr std::uint64_t kept_first_buckets = 64;
// The first n from the tables up to here (B + 2·B² numbers a segment, 75 MB at most at 256
// buckets), by bisection past it.
constexpr std::uint64_t most_first_buckets = 256;

void check_draws(const linear_hash& hash, std::uint64_t n) {
  check_hash(hash);
  if (n > most_draws(hash)) {
    throw std::invalid_argument("hashspread: n is not from 0 to " +
                                std::to_string(most_draws(hash)) + ": " + std::to_string(n));
  }
}

// The largest M_ij = P_ij − D_j of the whole path's table, with draw 0 in its bucket f: in
// residues, f − offset holds one more from the start, so its row gains 1 and its column loses 1.
// With the firsts (F after P), also the least n at which it comes: a pair's largest difference
// first comes after draw 0 and F_ij draws of the path.
worst_spread_found worst_of_table(const std::uint64_t* d, std::uint64_t b, std::uint64_t first,
                                  bool firsts) {
  worst_spread_found worst{1, 1};  // draw 0 alone, for B >= 2
  for (std::uint64_t i = 0; i < b; ++i) {
    const std::uint64_t* const row = d + b + i * b;
    for (std::uint64_t j = 0; j < b; ++j) {
      std::uint64_t value = row[j] - d[j];
      if (i == first && j != first) {
        ++value;
      } else if (j == first && i != first) {
        value = value == 0 ? 0 : value - 1;
      }
      const std::uint64_t at = firsts ? row[b * b + j] + 1 : 0;
      if (value > worst.spread || (value == worst.spread && at < worst.first_n)) {
        worst = {value, at};
      }
    }
  }
  return worst;
}

template <bool firsts, typename wide>
detail::tabled_worst tabled_worst_in(const linear_hash& hash, std::uint64_t n, table_pool& pool) {
  const std::uint64_t b = hash.buckets;
  const detail::bucket_shifts shifts = detail::bucket_shifts_of(hash);
  pool.start_call();
  const table_joiner<firsts> joining{b, &pool};
  table_segment right{1, shifts.right, {}};
  right.sums.assign(pool, 0);
  std::uint64_t* const first_right = right.sums.data();
  first_right[0] = 1;
  // M_0j = 1 for j != 0, and D_0 = 1: P holds 1 along row 0 and column 0.
  std::fill_n(first_right + b, b, std::uint64_t{1});
  for (std::uint64_t i = 1; i < b; ++i) {
    first_right[b + i * b] = 1;
  }
  if constexpr (firsts) {
    std::fill_n(first_right + b + b * b + 1, b - 1, std::uint64_t{1});  // M_0j after one right
  }
  const table_segment up{0, shifts.up, {}};
  const detail::euclid_line<wide> line = detail::line_of<wide>(hash);
  const table_segment whole =
      detail::euclid_path(joining, line.p, line.q, line.r, n - 1, up, right);
  if (whole.sums.empty()) {
    return {1, firsts ? 1U : 0U, pool.peak()};
  }
  const std::uint64_t first = (shifts.first_bucket + b - shifts.offset) % b;
  const worst_spread_found worst = worst_of_table(whole.sums.data(), b, first, firsts);
  return {worst.spread, firsts ? worst.first_n : 0, pool.peak()};
}

// The walk's state: the counts, the fullest, and a bound on the least count from below with
// where it was last seen (every bucket before `seek` holds more): the buckets are passed over
// once for each value the least count takes, at most n in all.
struct running_spread {
  std::uint64_t* each = nullptr;
  std::uint64_t buckets = 1;
  std::uint64_t fullest = 0;
  std::uint64_t least = 0;
  std::uint64_t seek = 0;
  worst_spread_found worst{};

  bool operator()(std::uint64_t count, std::uint64_t draw) {
    fullest = std::max(fullest, count);
    if (count - 1 == least) {
      while (each[seek] != least) {
        if (++seek == buckets) {
          seek = 0;
          ++least;
        }
      }
    }
    if (fullest - least > worst.spread) {
      worst = {fullest - least, draw + 1};
    }
    return true;
  }
};

}  // namespace

namespace detail {

tabled_worst tabled_worst_of(const linear_hash& hash, std::uint64_t n, bool firsts) {
  check_draws(hash, n);
  if (hash.buckets > most_tabled_buckets) {
    refuse("the buckets are more than the pair tables take, 1024: ", hash.buckets);
  }
  if (firsts && hash.buckets > most_first_buckets) {
    refuse("the buckets are more than the tables of first n take, 256: ", hash.buckets);
  }
  if (n == 0 || hash.buckets == 1) {
    return {};
  }
  // Up to kept_pool_buckets (kept_first_buckets with the firsts) the pool stays with the thread
  // for its next call with the same B, as the closed form's does (at most 72 blocks: 36 MiB at
  // 256 buckets, 4.8 MiB at 64 with the firsts): a repeated query finds its blocks and their pages
  // in place. Past it the tables, up to 8 MiB each, go with the call.
  const std::uint64_t b = hash.buckets;
  const auto size = static_cast<std::size_t>(b + (firsts ? 2 : 1) * b * b);
  const bool keep = b <= (firsts ? kept_first_buckets : kept_pool_buckets);
  table_pool own(size);
  table_pool& pool = !keep    ? own
                     : firsts ? block_pool_of_this_thread<table_joiner<true>>(size, own)
                              : block_pool_of_this_thread<table_joiner<false>>(size, own);
  if (firsts) {
    return hash.word == 32 ? tabled_worst_in<true, std::uint64_t>(hash, n, pool)
                           : tabled_worst_in<true, uint128>(hash, n, pool);
  }
  return hash.word == 32 ? tabled_worst_in<false, std::uint64_t>(hash, n, pool)
                         : tabled_worst_in<false, uint128>(hash, n, pool);
}

// The walk costs 1 to 2 ns a draw, the tables' joins grow with log n and B². At the rule's
// n = 32·B² + 512, `bench/worst_spread_bench --benchmark_filter=crossing` timed the walk at 1.0
// to 2.5 times the tables for B = 10 to 256 (the 32- and 64-bit golden hashes, both maps, warm),
// 1.7 to 2.5 at B = 2 (a microsecond each) and a fifth at B = 1024, whose tables hold 8 MiB a
// segment (one core of a shared 15-core AMD EPYC, g++ 12 Release, 2027-01-04). The crossing
// lies a little below the rule, which leans to the walk.
bool walks_worst(const linear_hash& hash, std::uint64_t n) {
  const std::uint64_t b = hash.buckets;
  return b > most_tabled_buckets || n <= 32 * b * b + 512;
}

}  // namespace detail

std::uint64_t tabled_worst_spread(const linear_hash& hash, std::uint64_t n) {
  return detail::tabled_worst_of(hash, n, false).spread;
}

worst_spread_found walked_worst_spread(const linear_hash& hash, std::uint64_t n) {
  check_draws(hash, n);
  if (hash.buckets < 2) {
    return {};  // one bucket has no spread, whatever n (and none check_hash has refused)
  }
  std::vector<std::uint64_t> each(hash.buckets, 0);
  running_spread running{each.data(), hash.buckets};
  const detail::bucket_rule rule = detail::bucket_rule_of(hash);
  if (hash.word == 32) {
    auto value = static_cast<std::uint32_t>(hash.addend);
    detail::walk_draws(rule, value, static_cast<std::uint32_t>(hash.multiplier), n, each.data(),
                       running);
  } else {
    std::uint64_t value = hash.addend;
    detail::walk_draws(rule, value, hash.multiplier, n, each.data(), running);
  }
  return running.worst;
}

std::uint64_t worst_spread(const linear_hash& hash, std::uint64_t n) {
  check_draws(hash, n);
  return detail::walks_worst(hash, n) ? walked_worst_spread(hash, n).spread
                                      : tabled_worst_spread(hash, n);
}

worst_spread_found worst_spread_reached(const linear_hash& hash, std::uint64_t n) {
  check_draws(hash, n);
  if (detail::walks_worst(hash, n)) {
    return walked_worst_spread(hash, n);
  }
  if (hash.buckets <= most_first_buckets) {
    const detail::tabled_worst found = detail::tabled_worst_of(hash, n, true);
    return {found.spread, found.first_n};
  }
  const std::uint64_t worst = tabled_worst_spread(hash, n);
  // The least n whose worst spread is `worst`, in (low, high]: the walk takes it once it is the
  // cheaper way to high.
  std::uint64_t low = 0;
  std::uint64_t high = n;
  while (high - low > 1) {
    if (detail::walks_worst(hash, high)) {
      return walked_worst_spread(hash, high);
    }
    const std::uint64_t middle = low + (high - low) / 2;
    if (worst_spread(hash, middle) >= worst) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return {worst, high};
}

}  // namespace hashspread
