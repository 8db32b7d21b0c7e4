// Where counts() walks the draws and where it takes the closed form: shared with the benchmarks
// that measure both, so that they time the rule the library follows. The closed form's recursion
// is here too, so that the rule's dry run of it takes the very steps the closed form takes.
//
// counts() walks where the walk's predicted cost is at most the closed form's: the walk's from n
// and the pattern of its buckets, the closed form's from Euclid's chain of A over the modulus up
// to n (a dry run of the path past 1024 buckets, the chain's quotients alone up to 1024). The
// constants are fitted to `bench/crossover fit`, and the chain's to the rows of `bench/crossover`
// itself; `bench/crossover` times the walk, the closed form and counts() around the rule's
// crossing of every hash it tries and gives its verdict from medians of interleaved rounds of
// processor time. On a 15-core AMD EPYC, shared (load average 13 to 16), g++ 12 Release,
// 2027-01-04, two runs on one core: 1275 and 1278 of 1308 rows within 1.25 times the cheaper
// way, median 1.05, worst 1.51 and 1.50. 24 of the 27 rows past 1.25 in both have 16 buckets or
// fewer and n from 41 to 1310, where the cheaper way takes 43 to 395 ns, counts() adds its rule
// (a median of 8.5 to 8.7 ns at tallies under 1 µs) and the model of a few terms misplaces the
// crossing by up to two fifths, the multiplier deciding which way; the others have 1000 to
// 65536 buckets, 1.25 to 1.36 (bench/README.md).
// tests/cheaper_way_test.cpp holds the verdicts at measured points on both sides of the crossings.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "bucket_line.h"
#include "hashspread/linear_hash.hpp"
#include "wide_word.h"

namespace hashspread::detail {

// 2^bits, for bits up to 64 in a 128-bit `wide`, up to 32 in a 64-bit one (a 32-bit word's).
template <typename wide>
constexpr wide power_of_two(unsigned bits) {
  // A 64-bit `wide` is never asked for more than 2^32: the mask says so to the analysers.
  const unsigned shift = std::is_same_v<wide, std::uint64_t> ? (bits & 63) : bits;
  return shift < 64 ? wide{std::uint64_t{1} << shift} : wide{~std::uint64_t{0}} + wide{1};
}

// The closed form reads the draws 1 … n−1 as the path of ⌊(p·x + r) / q⌋ for x = 1 … n−1: for
// h mod B the value's wraps past M (p = A, q = M, r = C: M is the modulus P, or 2^w), for the top
// bits or a window the steps of the bits below the bucket's (q = 2^S, r = C mod q), for the range
// ⌊(A·B·x + C·B) / M⌋ less its multiples of M (p = A·B mod M, q = M, r = C·B mod M; see
// bucket_line.h).
template <typename wide>
struct euclid_line {
  wide p{};
  wide q{};
  wide r{};
};

template <typename wide>
wide modulus_of(const linear_hash& hash) {
  return hash.modulus == 0 ? power_of_two<wide>(hash.word) : wide{hash.modulus};
}

template <typename wide>
euclid_line<wide> line_of(const linear_hash& hash) {
  if (hash.map == bucket_map::remainder) {
    return {wide{hash.multiplier}, modulus_of<wide>(hash), wide{hash.addend}};
  }
  if (hash.map == bucket_map::range) {
    return {wide{scaled_of(hash, hash.multiplier).rest}, modulus_of<wide>(hash),
            wide{scaled_of(hash, hash.addend).rest}};
  }
  const wide step = power_of_two<wide>(bits_below(hash));
  return {wide{hash.multiplier}, step, wide{hash.addend} % step};
}

// `base` joined `times` times onto the end of `into` by `joining`. The powers of one segment
// commute, so the squares join in as they come; most of Euclid's quotients, and the rights
// before the first up and after the last, are a few, which join one by one without a copy.
template <typename joiner_type>
void append_power(const joiner_type& joining, typename joiner_type::part& into,
                  const typename joiner_type::part& base, std::uint64_t times) {
  using part = typename joiner_type::part;
  constexpr std::uint64_t one_by_one = 3;
  if (times <= one_by_one) {
    for (; times != 0; --times) {
      joining.append(into, base);
    }
    return;
  }
  part square = base;
  for (;;) {
    if ((times & 1) != 0) {
      joining.append(into, square);
    }
    times >>= 1;
    if (times == 0) {
      return;
    }
    const part once = square;
    joining.append(square, once);
  }
}

// The path of ⌊(p·x + r) / q⌋ for x = 1 … l, with 0 <= r < q, joined by `joining` from the
// segments of one up and one right: before the x-th right stand ⌊(p·x + r) / q⌋ ups. `wide`
// holds p·l + r: 64 bits for a 32-bit word, 128 for a 64-bit one. Where p >= q a right brings
// ⌊p / q⌋ ups along; otherwise the roles of up and right swap (the proof is in linear_hash.cpp).
template <typename joiner_type, typename wide>
// NOLINTNEXTLINE(misc-no-recursion): as deep as Euclid's algorithm on numbers below 2^65
typename joiner_type::part euclid_path(const joiner_type& joining, wide p, wide q, wide r,
                                       std::uint64_t l, const typename joiner_type::part& up,
                                       const typename joiner_type::part& right) {
  using part = typename joiner_type::part;
  if (l == 0) {
    return {};
  }
  if (p >= q) {
    // A right brings at most as many ups as the whole path has, below 2^64.
    part ups_and_right;
    append_power(joining, ups_and_right, up, static_cast<std::uint64_t>(p / q));
    joining.append(ups_and_right, right);
    return euclid_path(joining, p % q, q, r, l, up, ups_and_right);
  }
  // cppcheck-suppress redundantAssignment ; p is read here, not assigned: cppcheck misreads it
  const wide highest = (p * wide{l} + r) / q;  // the ups in all
  if (highest == wide{0} || p == wide{0}) {    // with p = 0 there are none: r < q
    part rights;
    append_power(joining, rights, right, l);
    return rights;
  }
  // The rights before the first up, and after the last.
  const auto before = static_cast<std::uint64_t>((q - r - wide{1}) / p);
  const auto after = l - static_cast<std::uint64_t>((q * highest - r - wide{1}) / p);
  const part middle = euclid_path(joining, q, p, (q - r - wide{1}) % p,
                                  static_cast<std::uint64_t>(highest) - 1, right, up);
  part whole;
  append_power(joining, whole, right, before);
  joining.append(whole, up);
  joining.append(whole, middle);
  append_power(joining, whole, right, after);
  return whole;
}

// What the closed form's path costs, from a dry run of it: a join of two segments with rights
// adds B counts, or copies them where the first has none, as a copy of a segment does (the
// squarings); every other join moves a shift and costs a few instructions.
struct closed_form_work {
  std::uint64_t joins = 0;   // that add B counts
  std::uint64_t copies = 0;  // of B counts
  std::uint64_t steps = 0;   // every join, with or without counts
};

// Joins segments that hold only how many rights they have, and counts the joins and copies.
class join_counter {
 public:
  class part {
   public:
    part() = default;
    part(std::uint64_t rights, closed_form_work* work) : rights_(rights), work_(work) {}
    part(const part& other) : rights_(other.rights_), work_(other.work_) { count_copy(); }
    part(part&& other) noexcept = default;
    part& operator=(const part& other) {
      rights_ = other.rights_;
      work_ = other.work_;
      count_copy();
      return *this;
    }
    part& operator=(part&& other) noexcept = default;
    ~part() = default;
    std::uint64_t rights() const { return rights_; }
    void add(const part& other) {
      rights_ += other.rights_;
      work_ = other.work_;
    }

   private:
    void count_copy() const {
      if (rights_ != 0 && work_ != nullptr) {
        ++work_->copies;
      }
    }
    std::uint64_t rights_ = 0;
    closed_form_work* work_ = nullptr;
  };
  explicit join_counter(closed_form_work& work) : work_(&work) {}
  void append(part& into, const part& second) const {
    ++work_->steps;
    if (second.rights() == 0) {
      return;
    }
    if (into.rights() == 0) {
      into = second;  // counted as the copy it is
    } else {
      ++work_->joins;
      into.add(second);
    }
  }

 private:
  closed_form_work* work_ = nullptr;
};

// The work of closed_form_counts(hash, n): the same path with no counts in it, a few divisions a
// round of Euclid's algorithm.
template <typename wide>
closed_form_work closed_form_work_of(const linear_hash& hash, std::uint64_t n) {
  closed_form_work work;
  if (n < 2) {
    return work;
  }
  const euclid_line<wide> line = line_of<wide>(hash);
  const join_counter joining(work);
  static_cast<void>(euclid_path(joining, line.p, line.q, line.r, n - 1, join_counter::part{},
                                join_counter::part{1, &work}));
  return work;
}

inline closed_form_work closed_form_work_of(const linear_hash& hash, std::uint64_t n) {
  return hash.word == 32 ? closed_form_work_of<std::uint64_t>(hash, n)
                         : closed_form_work_of<uint128>(hash, n);
}

// What the walk costs a draw depends on where its counts are. For the top bits: where every
// draw lands in the bucket of the draw before (A within a hundredth of 2^(w − K) of 0), or moves
// between buckets draw by draw, it costs least; where it lands in the bucket of the draw two
// before (A near 2^(w − 1)), it waits for that count's store at every draw; in runs of one bucket
// broken every few draws it pays for each break (found, not explained); with B buckets and
// scattered draws, about one in B lands on a count still being stored (the 1 / B² term, fitted).
// h mod B moves the bucket by a computed step and pays about the same at every draw. Past 32 KiB
// (L1) and 256 KiB (L2) of counts, draws scattered over them wait for the cache.
struct walk_costs {
  double fixed = 0;
  double per_bucket = 0;   // the counts, allocated and zeroed
  double scattered = 0;    // a draw
  double repeated = 0;     // a draw in the bucket of the draw before
  double alternating = 0;  // a draw in the bucket of the draw two before
  double in_runs = 0;      // a draw in runs of the same bucket, broken every 2 to 100 draws
  double few_buckets = 0;  // more a draw, over B²
  double beyond_l1 = 0;    // more for a scattered draw past 32 KiB of counts
  double beyond_l2 = 0;    // and more past 256 KiB
};

// Up to 1024 buckets a join costs little more than a round's divisions, and a dry run of the path
// would cost a good part of the closed form: its cost is read from the quotients of Euclid's
// algorithm on A and the modulus instead (quotient_chain), each term once as it is and once a
// bucket. Up to 16 buckets the counts live in the segment itself, past it in pooled blocks.
struct chain_terms {
  double fixed = 0;
  double round = 0;
  double join = 0;
  double bit_of_n = 0;
};

struct chain_costs {
  chain_terms once{};
  chain_terms per_bucket{};
};

// Past 1024 buckets the joins of B counts are all that counts, from the dry run of the path.
struct join_costs {
  double fixed = 0;
  double per_bucket = 0;
  double join_per_bucket = 0;
  double copy_per_bucket = 0;
  double join_per_bucket_beyond_l2 = 0;  // more a join and bucket past 256 KiB of counts
};

struct way_costs {
  walk_costs walk{};
  chain_costs few{};   // B <= 16
  chain_costs some{};  // 16 < B <= 1024
  join_costs many{};   // B > 1024
};

// Nanoseconds, fitted by least squares of the relative error to `crossover fit` (bench/README.md)
// on a 15-core AMD EPYC, shared, g++ 12 Release build, 2027-01-04; over the points where neither
// way costs six times the other, 96 in 100 of the predictions fell within 0.7 to 1.36 of the
// medians, most within 0.8 to 1.2. Then refitted to the rows of `crossover 5` runs of the same
// day (the rows' times do not depend on the rule): the chain's terms from 17 to 1024 buckets (the
// third line of each), and up to 16 (the second) for the top bits, to each row's closed-form time
// times the walk's prediction over the walk's time, so that the rule's ratio follows the measured
// one whatever the walk's model misses; up to 16 buckets for h mod B to the closed form's times,
// divided by the median of the walk's times over its prediction. The joins' costs past 1024
// buckets are multiplied by 1.10 to 1.12 (not for the 64-bit h mod B) for the same reason, and
// the top bits' cache terms stand at the middle of what random multipliers' walks cost.
inline constexpr way_costs remainder_costs_32{
    {26.0, 0.094, 0.777, 0, 0, 0, 0, 0.033, 0.056},
    {{12.6, 5.35, 2.43, 6.44}, {2.14, 1.21, 0.0476, 0.156}},
    {{124, 8.14, 3.78, 0}, {-0.0907, 0.369, 0.277, 0.433}},
    {2.771e+04, -2.507, 0.1804, 0.1538, 0.07648}};
inline constexpr way_costs remainder_costs_64{
    {29.3, 0.077, 0.770, 0, 0, 0, 0, 0.025, 0.028},
    {{17.7, 23.6, -0.185, 4.19}, {1.13, 0.79, 0.0924, 0.414}},
    {{148, 20.3, 2.39, 0}, {-2.14, 0.217, 0.286, 0.645}},
    {12360, -0.175, 0.1848, 0.09743, 0.05279}};
inline constexpr way_costs top_bits_costs_32{
    {28.6, 0.044, 0.285, 0.26, 0.90, 0.44, 2.5, 0.135, 0.08},
    {{54.7, 9.73, 1.9, -1.4}, {-0.799, 1.51, 0.0318, 0.485}},
    {{-59.5, -52.1, 6.68, 0}, {2.91, 2.06, -0.0645, 0.168}},
    {4029, 0.8768, 0.2593, 0.006839, 0.04017}};
inline constexpr way_costs top_bits_costs_64{
    {25.0, 0.074, 0.280, 0.255, 0.885, 0.44, 2.5, 0.105, 0.125},
    {{46.5, 18.6, 0.802, -0.371}, {-2.71, 0.965, 0.126, 0.669}},
    {{56.6, -16.9, -0.625, 0}, {1.88, 1.79, -0.0628, 0.246}},
    {-9634, 1.31, 0.2156, 0.09373, -0.002302}};

// A reference to the table, not a copy of it: the rule runs at every call.
constexpr const way_costs& costs_of(const linear_hash& hash) {
  if (hash.map == bucket_map::remainder) {
    return hash.word == 32 ? remainder_costs_32 : remainder_costs_64;
  }
  return hash.word == 32 ? top_bits_costs_32 : top_bits_costs_64;
}

// How far the value moves in `apart` draws, either way round the word, for the top bits.
inline std::uint64_t moved_in(const linear_hash& hash, std::uint64_t apart) {
  const std::uint64_t mask = hash.word == 64 ? ~std::uint64_t{0} : period - 1;
  const std::uint64_t moved = (hash.multiplier * apart) & mask;
  return std::min(moved, (mask - moved + 1) & mask);
}

// log2 of the step of h from one bucket to the next, for more than one bucket: 2^(w − K) for the
// top bits, 2^S for a window, and about M / B, 2^(w − ⌈log2 B⌉), for the range (any B, so not
// the countr_zero of B, which would make 2^w of an odd one).
inline unsigned step_bits(const linear_hash& hash) {
  if (hash.map == bucket_map::range) {
    return hash.word - static_cast<unsigned>(std::bit_width(hash.buckets - 1));
  }
  return bits_below(hash);
}

// The share of draws whose bucket is that of the draw `apart` before, for the top bits: no
// division, as the rule runs at every call (1 / 2^(w − K) is made from its exponent's bits).
inline double share_in_bucket_of(const linear_hash& hash, std::uint64_t apart) {
  const unsigned shift = step_bits(hash);
  const std::uint64_t step = std::uint64_t{1} << (shift & 63);
  const std::uint64_t distance = moved_in(hash, apart);
  const auto inverse_step = std::bit_cast<double>(std::uint64_t{1023 - shift} << 52);
  return distance < step ? static_cast<double>(step - distance) * inverse_step : 0.0;
}

// True where a draw's bucket is at most 3 from the last one's, so that the walk runs along its
// counts, whatever their size, rather than scattering its draws over them.
inline bool walks_along(const linear_hash& hash) {
  if (hash.map == bucket_map::remainder) {
    const std::uint64_t stride = hash.multiplier % hash.buckets;
    return std::min(stride, hash.buckets - stride) < 4;
  }
  return (moved_in(hash, 1) >> step_bits(hash)) < 4;
}

// Nanoseconds a walked draw costs, on the mean.
inline double walked_draw_cost(const linear_hash& hash, const walk_costs& costs) {
  const bool scattered_far = hash.buckets > 4096 && !walks_along(hash);
  const double beyond =
      scattered_far ? costs.beyond_l1 + (hash.buckets > 32768 ? costs.beyond_l2 : 0.0) : 0.0;
  if (hash.map == bucket_map::remainder) {
    return costs.scattered + beyond;
  }
  constexpr double all_but_a_hundredth = 0.99;
  if (share_in_bucket_of(hash, 1) >= all_but_a_hundredth) {
    return costs.repeated;
  }
  if (share_in_bucket_of(hash, 2) >= all_but_a_hundredth) {
    return costs.alternating;
  }
  const auto b = static_cast<double>(hash.buckets);
  const double scattered = costs.scattered + costs.few_buckets / (b * b) + beyond;
  return share_in_bucket_of(hash, 1) >= 0.5 ? std::max(costs.in_runs, scattered) : scattered;
}

inline double walk_cost(const linear_hash& hash, const walk_costs& costs, std::uint64_t n) {
  return costs.fixed + costs.per_bucket * static_cast<double>(hash.buckets) +
         walked_draw_cost(hash, costs) * static_cast<double>(n);
}

inline double closed_form_cost(const linear_hash& hash, const join_costs& costs,
                               const closed_form_work& work) {
  const auto b = static_cast<double>(hash.buckets);
  const double per_join =
      (costs.join_per_bucket + (hash.buckets > 32768 ? costs.join_per_bucket_beyond_l2 : 0.0)) * b;
  return costs.fixed + costs.per_bucket * b + per_join * static_cast<double>(work.joins) +
         costs.copy_per_bucket * b * static_cast<double>(work.copies);
}

// The rounds of Euclid's algorithm on the line's p and q up to the first convergent whose
// denominator passes n (the path's depth for n draws), and the joins their quotients' powers take.
// The rule runs at every call, where a tally may take 30 ns: most quotients come by subtraction,
// the rest by one 64-bit division, and none is divided out where it would pass n anyway.
struct quotient_chain {
  std::uint64_t rounds = 0;
  std::uint64_t joins = 0;
};

constexpr std::uint64_t joins_of_power(std::uint64_t times) {
  return times <= 3 ? times
                    : 2 * static_cast<std::uint64_t>(std::bit_width(times) - 1) +
                          static_cast<std::uint64_t>(std::popcount(times));
}

// True where quotient · denominator + before passes n, in 128 bits: the product may pass 2^64.
inline bool passes(std::uint64_t quotient, std::uint64_t denominator, std::uint64_t before,
                   std::uint64_t n) {
  return uint128{quotient} * uint128{denominator} + uint128{before} > uint128{n};
}

// The chain from p < q on, q given as q − p (q may be 2^64), until a denominator passes n: in
// 32-bit numbers for a 32-bit word, whose divisions are the cheaper.
template <typename word_type>
void continue_chain(word_type p, word_type q_less_p, std::uint64_t n, quotient_chain& chain) {
  // The convergents' denominators: the last two, each at most n.
  std::uint64_t denominator = 1;
  std::uint64_t before = 0;
  for (;;) {
    // Most quotients are 1 or 2 (Gauss–Kuzmin): subtractions, cheaper than a division.
    word_type rest = q_less_p;
    std::uint64_t quotient = 1;
    if (rest >= p) {
      rest -= p;
      quotient = 2;
      if (rest >= p) {
        if (passes(3, denominator, before, n)) {
          return;
        }
        quotient = 2 + rest / p;
        rest %= p;
      }
    }
    if (passes(quotient, denominator, before, n)) {
      return;
    }
    chain.joins += joins_of_power(quotient);
    ++chain.rounds;
    const std::uint64_t next = quotient * denominator + before;
    before = denominator;
    denominator = next;
    if (rest == 0) {
      return;
    }
    q_less_p = p - rest;
    p = rest;
  }
}

template <typename wide>
quotient_chain quotient_chain_of(const linear_hash& hash, std::uint64_t n) {
  using word_type =
      std::conditional_t<std::is_same_v<wide, std::uint64_t>, std::uint32_t, std::uint64_t>;
  quotient_chain chain;
  auto p = static_cast<std::uint64_t>(hash.multiplier);
  // q − p, from 2^w − A (taken modulo 2^64 for w = 64, where it is exact for A >= 1).
  std::uint64_t q_less_p = 0 - p;
  std::uint64_t q = 0;  // where q < 2^64: the top bits' step
  if (hash.map == bucket_map::top_bits) {
    const unsigned shift = step_bits(hash) & 63;
    q = std::uint64_t{1} << shift;
    if ((p >> shift) != 0) {  // the first quotient, by a shift
      chain.joins += joins_of_power(p >> shift);
      ++chain.rounds;
      p &= q - 1;
    }
    q_less_p = q - p;
  } else if (hash.word == 32) {
    q_less_p = period - p;
  }
  // The rule runs before the tally refuses a hash: one whose numbers do not fit the word (a 32-bit
  // multiplier past 2^32, say) gets a chain, any, and no division by 0.
  constexpr std::uint64_t word_most = ~word_type{0};
  if (p == 0 || p > word_most || q_less_p > word_most) {
    return chain;
  }
  // A first quotient past n, known by a product: the program's multiplier over 2^w, say.
  const uint128 whole = q != 0 ? uint128{q} : uint128{q_less_p} + uint128{p};
  if (uint128{p} * (uint128{n} + uint128{1}) <= whole) {
    return chain;
  }
  continue_chain(static_cast<word_type>(p), static_cast<word_type>(q_less_p), n, chain);
  return chain;
}

inline double chain_cost(const linear_hash& hash, const chain_costs& costs, std::uint64_t n) {
  const quotient_chain chain = hash.word == 32 ? quotient_chain_of<std::uint64_t>(hash, n)
                                               : quotient_chain_of<uint128>(hash, n);
  const auto sum = [&chain, n](const chain_terms& of) {
    return of.fixed + of.round * static_cast<double>(chain.rounds) +
           of.join * static_cast<double>(chain.joins) +
           of.bit_of_n * static_cast<double>(std::bit_width(n));
  };
  // A fit, not a law: its cost a bucket is kept from going below 0 at the least n.
  return sum(costs.once) + std::max(0.0, sum(costs.per_bucket)) * static_cast<double>(hash.buckets);
}

// More joins and copies than a path of the word takes (at most about 1.44·w + 2 rounds, whose
// quotients' bits add up to at most w and the rounds, each power of them at most two joins a bit,
// and the last run of rights two a bit of n): past a walk that costs as much, no dry run.
constexpr closed_form_work most_work(unsigned word) {
  return word == 32 ? closed_form_work{600, 600, 1200} : closed_form_work{1200, 1200, 2400};
}

// True where counts() walks to n: where the walk is predicted to cost no more than the closed
// form. Past 1024 buckets the closed form's joins are counted by a dry run of its path, unless the
// walk costs less than one join or more than the most joins a path has.
inline bool walks(const linear_hash& hash, std::uint64_t n) {
  if (hash.buckets == 1) {
    return true;  // the walk adds n to the one count
  }
  const way_costs& costs = costs_of(hash);
  const double walk = walk_cost(hash, costs.walk, n);
  if (hash.buckets <= 16) {
    return walk <= chain_cost(hash, costs.few, n);
  }
  if (hash.buckets <= 1024) {
    return walk <= chain_cost(hash, costs.some, n);
  }
  if (walk <= closed_form_cost(hash, costs.many, closed_form_work{0, 1, 1})) {
    return true;
  }
  if (walk > closed_form_cost(hash, costs.many, most_work(hash.word))) {
    return false;
  }
  return walk <= closed_form_cost(hash, costs.many, closed_form_work_of(hash, n));
}

// The last n that counts() walks to, by bisection up to 2^32: for the benchmarks that time both
// ways around it. The closed form's cost is not monotone in n (one more draw can add a round to
// its path), so this is one n where the rule turns, and counts() may walk again at a few n past it.
inline std::uint64_t last_walked(const linear_hash& hash) {
  std::uint64_t low = 0;
  std::uint64_t high = period;
  while (low < high) {
    const std::uint64_t middle = low + (high - low + 1) / 2;
    if (walks(hash, middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

}  // namespace hashspread::detail
