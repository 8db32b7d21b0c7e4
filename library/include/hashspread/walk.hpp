// The draws of a linear hash one by one, from draw 0 on. walk_to() runs the fast loop that
// walked_counts() and the records share (a loop made for the word and the map, with no
// division a draw); draw() makes one draw at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "linear_hash.hpp"

namespace hashspread {

class walk {
 public:
  // Before draw 0 (std::invalid_argument for a hash the library does not answer for).
  explicit walk(const linear_hash& hash);
  // After the draws 0 … n−1, with their counts from the closed form: where a walk over part of
  // the draws starts.
  walk(const linear_hash& hash, std::uint64_t n);

  const linear_hash& hash() const { return hash_; }
  std::uint64_t draws() const { return draws_; }
  const std::vector<std::uint64_t>& counts() const { return counts_; }
  // The bucket the next draw lands in.
  std::uint32_t next_bucket() const {
    if (hash_.map == bucket_map::range) {
      return range_bucket();
    }
    return static_cast<std::uint32_t>(bits_ ? (value_ >> shift_) & bits_mask_ : value_ % buckets_);
  }

  bool can_draw() const { return draws_ < most_draws(hash_); }
  // Draws once; the bucket it landed in. Past the word's last draw, std::invalid_argument.
  std::uint32_t draw() {
    if (!can_draw()) [[unlikely]] {
      detail::refuse(hash_.word == 64 ? "the draw is not from 0 to 18446744073709551614: "
                                      : "the draw is not from 0 to 4294967295: ",
                     draws_);
    }
    const std::uint32_t bucket = next_bucket();
    ++counts_[bucket];
    // With a modulus P the sum may pass 2^64: value + A reaches P where value reaches P − A.
    value_ = modulus_ == 0                      ? (value_ + multiplier_) & mask_
             : value_ >= modulus_ - multiplier_ ? value_ - (modulus_ - multiplier_)
                                                : value_ + multiplier_;
    ++draws_;
    return bucket;
  }
  // Makes the draws up to, not including, index `end` (at most most_draws(hash)): as many
  // draw()s would, in a loop made for the hash's word and map.
  void walk_to(std::uint64_t end);

 private:
  // ⌊value·B / M⌋, in 128 bits.
  std::uint32_t range_bucket() const;

  linear_hash hash_;
  std::uint64_t mask_ = 0;     // the word's bits
  std::uint64_t modulus_ = 0;  // P, or 0 for 2^w
  std::uint64_t multiplier_ = 0;
  std::uint64_t buckets_ = 1;
  bool bits_ = false;            // the top bits or a window, of more than one bucket
  unsigned shift_ = 0;           // for those: the bits below the bucket's
  std::uint64_t bits_mask_ = 0;  // and 2^K − 1
  std::uint64_t draws_ = 0;
  std::uint64_t value_ = 0;  // of the next draw
  std::vector<std::uint64_t> counts_;
};

}  // namespace hashspread
