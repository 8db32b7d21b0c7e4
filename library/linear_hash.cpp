#include "hashspread/linear_hash.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "block_pool.h"
#include "bucket_line.h"
#include "cheaper_way.h"
#include "hashspread/walk.hpp"
#include "walk_kernel.h"
#include "wide_word.h"

// Why the closed form is exact, step by step.
//
// Draw i has the value h(i) = A·i + C − 2^32·w(i), where w(i) = ⌊(A·i + C) / 2^32⌋ is how often
// the 32-bit value has wrapped by then (A, C < 2^32). Read the draws 1 … n−1 as a path of two
// kinds of step: a wrap, "up", each time w grows, and a draw, "right", for each i, the ups of
// draw i coming before its right. Before the right of draw i stand i − 1 rights and w(i) ups,
// so its bucket is (A·(i − 1) − 2^32·w(i) + A + C) mod B: what a segment of the path adds to the
// buckets depends only on how many rights and ups come before it.
//
// A segment is therefore summed up by its rights, its ups and, for each residue r mod B, how
// many of its rights stand where A·(rights before) − 2^32·(ups before), counted from the
// segment's start, is ≡ r. Two segments one after the other add up to one: the rights and ups
// add, and the second's residues move by what the first's rights and ups give. That joining is
// associative, so the path can be joined in any grouping, and a segment repeated k times is
// joined in about log2(k) steps by squaring.
//
// The path of ⌊(P·x + R) / Q⌋ for x = 1 … L is joined by Euclid's algorithm on P and Q (the
// "universal Euclidean" reduction): where P ≥ Q, each right brings ⌊P / Q⌋ ups along, which
// joins them into the right and leaves P mod Q; otherwise the path, read with the roles of up
// and right swapped, is the path of a line with P and Q swapped, around a first and a last run
// of rights. Each round takes P and Q as Euclid's algorithm does, so there are O(log 2^32)
// rounds, and the squarings' exponents multiply to at most 2^32 in all. Every product the
// rounds form is of two numbers below 2^32, or of P·L + R below 2^64 (P, L < 2^32, R < Q), so
// it fits in 64 bits; a segment's shift of the residues is kept mod B and added as such, and
// no residue count passes n ≤ 2^32.
//
// A 64-bit word is the same path with 2^64 for 2^32: Q = 2^64 does not fit in 64 bits, nor
// P·L + R below 2^128, so the rounds take 128-bit numbers (wide_word.h), O(log 2^64) of them,
// and n ≤ 2^64 − 1 still bounds every count. The top K bits of the value are ⌊(A·i + C) /
// 2^(w−K)⌋ mod 2^K: the path of that line, Q = 2^(w−K), whose rights move nothing and whose
// ups each move the bucket by one, mod 2^K. C's top bits, ⌊C / 2^(w−K)⌋, move every bucket
// alike, so the line is taken through C mod 2^(w−K), and R < Q as before. A window, (h >> S) mod
// 2^K with S + K <= w, is the same with Q = 2^S: the top bits are S = w − K.
//
// A modulus P in place of 2^w is the line with Q = P: an up then takes P mod B from the bucket.
// The range ⌊h·B / M⌋ (M = P or 2^w) is ⌊(A·B·i + C·B) / M⌋ mod B, as h·B / M is (A·i + C)·B / M
// less B·⌊(A·i + C) / M⌋. With A·B = m·M + a' and C·B = c1·M + c0, a', c0 < M, that is
// m·i + c1 + ⌊(a'·i + c0) / M⌋: the path of ⌊(a'·x + c0) / M⌋, whose rights add m and whose ups
// 1, mod B; a' and c0 are below M, so the products stay within the bounds above.
namespace hashspread {
namespace {

// A few buckets' residues are kept in the segment itself, so that joining allocates nothing.
// Segments are copied often: the array is no longer than the buckets need, in a few sizes.
template <std::size_t size>
using few_residues = std::array<std::uint64_t, size>;

// More are kept in blocks of a pool (block_pool.h), the thread's where it keeps one, handed out
// again once given back.
class many_residues {
 public:
  bool empty() const { return block_.empty(); }
  void assign(detail::block_pool& pool, std::uint64_t value) { block_.assign(pool, value); }
  std::uint64_t& operator[](std::size_t index) { return block_.data()[index]; }
  const std::uint64_t& operator[](std::size_t index) const { return block_.data()[index]; }

 private:
  detail::pooled_block block_{};
};

template <typename residues_type>
struct segment {
  std::uint64_t rights = 0;
  std::uint64_t shift = 0;   // A·rights − 2^32·ups mod B: what it adds to the residues after it
  residues_type residues{};  // all 0 (a vector: empty) where there are no rights
};

template <typename residues_type>
struct joiner {
  using part = segment<residues_type>;
  std::uint64_t buckets = 1;
  detail::block_pool* pool = nullptr;  // of blocks of `buckets` numbers, for many_residues

  // A segment without rights that moves nothing joins as nothing.
  static bool is_empty(const part& s) { return s.rights == 0 && s.shift == 0; }

  // `second` joined onto the end of `into`, in place.
  void append(part& into, const part& second) const {
    if (is_empty(second)) {
      return;
    }
    if (is_empty(into)) {
      into = second;
      return;
    }
    const std::uint64_t by = into.shift;
    const std::uint64_t shift = by + second.shift;
    into.shift = shift < buckets ? shift : shift - buckets;
    if (second.rights == 0) {
      return;
    }
    into.rights += second.rights;
    if constexpr (std::is_same_v<residues_type, many_residues>) {
      if (second.residues.empty()) {
        return;  // a segment with rights has its counts: stated for clang-tidy, which cannot see
      }
      if (into.residues.empty()) {
        into.residues.assign(*pool, 0);
      }
    }
    // Residue r of the second part lands on r + by, less B past the end: two plain runs.
    const std::uint64_t split = buckets - by;
    for (std::uint64_t r = 0; r < split; ++r) {
      into.residues[r + by] += second.residues[r];
    }
    for (std::uint64_t r = split; r < buckets; ++r) {
      into.residues[r - split] += second.residues[r];
    }
  }
  // The powers and the path are detail::append_power and detail::euclid_path (cheaper_way.h),
  // whose dry run the rule counts.
};

// The draws 1 … n−1 read as the path of ⌊(p·x + r) / q⌋ for x = 1 … n−1, where a right moves the
// residue after it by right_shift and an up by up_shift (mod B); the rights' residues, moved by
// `offset`, are added to the buckets.
template <typename residues_type, typename wide>
void add_path(std::uint64_t buckets, wide p, wide q, wide r, std::uint64_t draws,
              std::uint64_t right_shift, std::uint64_t up_shift, std::uint64_t offset,
              std::vector<std::uint64_t>& each) {
  detail::block_pool own_pool;  // the call's, where the thread keeps none
  joiner<residues_type> joining{buckets};
  segment<residues_type> right{1, right_shift, {}};
  if constexpr (std::is_same_v<residues_type, many_residues>) {
    joining.pool = &detail::block_pool_of_this_thread<many_residues>(buckets, own_pool);
    right.residues.assign(*joining.pool, 0);
  }
  right.residues[0] = 1;
  const segment<residues_type> up{0, up_shift, {}};
  const segment<residues_type> rest = detail::euclid_path(joining, p, q, r, draws - 1, up, right);
  if (rest.rights == 0) {
    return;
  }
  for (std::uint64_t b = 0; b < buckets; ++b) {
    each[(b + offset) % buckets] += rest.residues[b];
  }
}

// The draws 1 … n−1 of `hash` added to `each`; `wide` holds the word's 2^w and A·n + C.
template <typename residues_type, typename wide>
void add_closed_form(const linear_hash& hash, std::uint64_t draws,
                     std::vector<std::uint64_t>& each) {
  const detail::euclid_line<wide> line = detail::line_of<wide>(hash);
  const detail::bucket_shifts shifts = detail::bucket_shifts_of(hash);
  add_path<residues_type>(hash.buckets, line.p, line.q, line.r, draws, shifts.right, shifts.up,
                          shifts.offset, each);
}

// The few residues' sizes, then the word's width.
template <typename wide>
void add_closed_form_of_size(const linear_hash& hash, std::uint64_t n,
                             std::vector<std::uint64_t>& each) {
  if (hash.buckets <= 4) {
    add_closed_form<few_residues<4>, wide>(hash, n, each);
  } else if (hash.buckets <= 10) {
    add_closed_form<few_residues<10>, wide>(hash, n, each);
  } else if (hash.buckets <= 16) {
    add_closed_form<few_residues<16>, wide>(hash, n, each);
  } else {
    add_closed_form<many_residues, wide>(hash, n, each);
  }
}

}  // namespace

void detail::refuse(const char* what, std::uint64_t value) {
  throw std::invalid_argument(std::string("hashspread: ") + what + std::to_string(value));
}

namespace {

// Throws std::invalid_argument("hashspread: the <what> is not from <low> to <high>: <value>").
[[noreturn]] void refuse_outside(const char* what, std::uint64_t low, std::uint64_t high,
                                 std::uint64_t value) {
  throw std::invalid_argument(std::string("hashspread: the ") + what + " is not from " +
                              std::to_string(low) + " to " + std::to_string(high) + ": " +
                              std::to_string(value));
}

}  // namespace

void check_hash(const linear_hash& hash) {
  using detail::refuse;
  if (hash.word != 32 && hash.word != 64) {
    refuse("the word is not 32 or 64 bits: ", hash.word);
  }
  const std::uint64_t word_most = hash.word == 64 ? ~std::uint64_t{0} : period - 1;
  if (hash.modulus == 1 || hash.modulus > word_most) {
    refuse_outside("modulus", 2, word_most, hash.modulus);
  }
  // Every value is below the modulus, and so are the multiplier and the addend.
  const std::uint64_t value_most = hash.modulus == 0 ? word_most : hash.modulus - 1;
  if (hash.multiplier > value_most) {
    refuse_outside("multiplier", 0, value_most, hash.multiplier);
  }
  if (hash.addend > value_most) {
    refuse_outside("addend", 0, value_most, hash.addend);
  }
  if (hash.map != bucket_map::remainder && hash.map != bucket_map::top_bits &&
      hash.map != bucket_map::range && hash.map != bucket_map::window) {
    refuse("the bucket map is not the remainder, the top bits, the range or a window: ",
           static_cast<std::uint64_t>(hash.map));
  }
  if (hash.buckets == 0 || hash.buckets > most_buckets) {
    refuse("the buckets are not from 1 to 65536: ", hash.buckets);
  }
  if (hash.map == bucket_map::top_bits && !std::has_single_bit(hash.buckets)) {
    refuse("the buckets of the top bits are not a power of two: ", hash.buckets);
  }
  if (hash.map == bucket_map::window && !std::has_single_bit(hash.buckets)) {
    refuse("the buckets of a window are not a power of two: ", hash.buckets);
  }
  // The bits of h move by 2^w at a wrap, and by P with a modulus: only the remainder and the
  // range read the value whole, and a window's or the top bits' are of 2^w.
  if (hash.modulus != 0 && hash.map == bucket_map::top_bits) {
    refuse("the top bits take no modulus but 0, for 2^w: ", hash.modulus);
  }
  if (hash.modulus != 0 && hash.map == bucket_map::window) {
    refuse("a window takes no modulus but 0, for 2^w: ", hash.modulus);
  }
  if (hash.map == bucket_map::window) {
    const auto bits = static_cast<unsigned>(std::countr_zero(hash.buckets));
    if (hash.shift > hash.word - bits) {
      refuse_outside("window's shift", 0, hash.word - bits, hash.shift);
    }
  } else if (hash.shift != 0) {
    refuse("the shift is not 0, and the map is not a window: ", hash.shift);
  }
}

namespace {

void check_draws(const linear_hash& hash, std::uint64_t n) {
  check_hash(hash);
  if (n > most_draws(hash)) {
    throw std::invalid_argument("hashspread: n is not from 0 to " +
                                std::to_string(most_draws(hash)) + ": " + std::to_string(n));
  }
}

}  // namespace

std::vector<std::uint64_t> closed_form_counts(const linear_hash& hash, std::uint64_t n) {
  check_draws(hash, n);
  std::vector<std::uint64_t> each(hash.buckets, 0);
  if (n == 0) {
    return each;
  }
  ++each[detail::bucket_shifts_of(hash).first_bucket];
  if (hash.word == 32) {
    add_closed_form_of_size<std::uint64_t>(hash, n, each);
  } else {
    add_closed_form_of_size<detail::uint128>(hash, n, each);
  }
  return each;
}

std::vector<std::uint64_t> walked_counts(const linear_hash& hash, std::uint64_t n) {
  check_draws(hash, n);
  walk draws(hash);
  draws.walk_to(n);
  return draws.counts();
}

std::vector<std::uint64_t> counts(const linear_hash& hash, std::uint64_t n) {
  return detail::walks(hash, n) ? walked_counts(hash, n) : closed_form_counts(hash, n);
}

std::uint64_t spread(const linear_hash& hash, std::uint64_t n) {
  const std::vector<std::uint64_t> each = counts(hash, n);
  const auto [emptiest, fullest] = std::minmax_element(each.begin(), each.end());
  return *fullest - *emptiest;
}

walk::walk(const linear_hash& hash) : hash_(hash) {
  check_hash(hash);
  mask_ = hash.word == 64 ? ~std::uint64_t{0} : period - 1;
  modulus_ = hash.modulus;
  multiplier_ = hash.multiplier;
  value_ = hash.addend;
  buckets_ = hash.buckets;
  // One bucket holds every value, whichever map: the shift would be the whole word.
  bits_ = (hash.map == bucket_map::top_bits || hash.map == bucket_map::window) && hash.buckets > 1;
  shift_ = bits_ ? detail::bits_below(hash) : 0;
  bits_mask_ = hash.buckets - 1;
  counts_.assign(hash.buckets, 0);
}

std::uint32_t walk::range_bucket() const {
  return static_cast<std::uint32_t>(detail::scaled_of(hash_, value_).quotient);
}

void walk::walk_to(std::uint64_t end) {
  end = std::min(end, most_draws(hash_));
  if (end <= draws_) {
    return;
  }
  const std::uint64_t more = end - draws_;
  std::uint64_t* const each = counts_.data();
  if (buckets_ == 1) {
    each[0] += more;
    value_ = detail::value_of_draw(hash_, end);
  } else {
    const detail::bucket_rule rule = detail::bucket_rule_of(hash_);
    if (hash_.word == 32) {
      // The 32-bit word in 32-bit arithmetic, which wraps by itself.
      auto value = static_cast<std::uint32_t>(value_);
      detail::walk_draws(rule, value, static_cast<std::uint32_t>(multiplier_), more, each,
                         detail::count_only{});
      value_ = value;
    } else {
      detail::walk_draws(rule, value_, multiplier_, more, each, detail::count_only{});
    }
  }
  draws_ = end;
}

walk::walk(const linear_hash& hash, std::uint64_t n) : walk(hash) {
  counts_ = closed_form_counts(hash, n);
  draws_ = n;
  value_ = detail::value_of_draw(hash, n);
}

}  // namespace hashspread
