// The one loop that walks the draws, for walk::walk_to (so walked_counts) and for the records:
// each draw raises its bucket's count and hands the count reached to a hook, a template
// parameter that the compiler inlines, so that a hook that does nothing costs nothing.
#pragma once

#include <bit>
#include <cstdint>

#include "hashspread/linear_hash.hpp"

namespace hashspread::detail {

// How a draw's value is put in its bucket: its top bits, value >> shift (shift below the word),
// or value mod buckets. One bucket is taken as h mod 1: the shift would be the whole word.
struct bucket_rule {
  bool top_bits = false;
  unsigned shift = 0;  // for the top bits: the word less K
  std::uint64_t buckets = 1;
  unsigned word = 32;
};

inline bucket_rule bucket_rule_of(const linear_hash& hash) {
  const bool top_bits = hash.map == bucket_map::top_bits && hash.buckets > 1;
  return {.top_bits = top_bits,
          .shift = top_bits ? hash.word - static_cast<unsigned>(std::countr_zero(hash.buckets)) : 0,
          .buckets = hash.buckets,
          .word = hash.word};
}

// The hook of a walk that only counts: it never stops the walk.
struct count_only {
  bool operator()(std::uint64_t /*count*/, std::uint64_t /*draw*/) const { return true; }
};

// 2^word mod buckets, for a word of 32 or 64 bits: 2^w − 1 fits the word, and is one less.
inline std::uint32_t word_mod(unsigned word, std::uint64_t buckets) {
  const std::uint64_t below = (word == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << 32) - 1);
  const std::uint64_t mod = below % buckets + 1;
  return static_cast<std::uint32_t>(mod == buckets ? 0 : mod);
}

// Up to `draws` draws from `value` on, each counted in its bucket h mod B and handed to
// hook(count reached, index of the draw from 0) until it returns false; `value` is left at the
// next draw's, and the draws made are returned. The bucket moves by A mod B a draw, and by
// 2^w mod B less where the value wraps: no division.
template <typename word_type, typename hook_type>
std::uint64_t walk_remainder(word_type& value, word_type multiplier, std::uint64_t buckets,
                             unsigned word, std::uint64_t draws, std::uint64_t* each,
                             hook_type&& hook) {
  const auto b = static_cast<std::uint32_t>(buckets);
  const auto step = static_cast<std::uint32_t>(multiplier % buckets);
  const std::uint32_t wrap = word_mod(word, buckets);
  const std::uint32_t step_on_wrap = step >= wrap ? step - wrap : step + b - wrap;
  auto bucket = static_cast<std::uint32_t>(value % buckets);
  word_type at = value;
  for (std::uint64_t draw = 0; draw < draws; ++draw) {
    const std::uint64_t count = ++each[bucket];
    const word_type next = at + multiplier;
    bucket += next < at ? step_on_wrap : step;
    bucket = bucket >= b ? bucket - b : bucket;
    at = next;
    if (!hook(count, draw)) {
      value = at;
      return draw + 1;
    }
  }
  value = at;
  return draws;
}

// The same for the top bits, h >> shift.
template <typename word_type, typename hook_type>
std::uint64_t walk_top_bits(word_type& value, word_type multiplier, unsigned shift,
                            std::uint64_t draws, std::uint64_t* each, hook_type&& hook) {
  word_type at = value;
  for (std::uint64_t draw = 0; draw < draws; ++draw) {
    const std::uint64_t count = ++each[at >> shift];
    at += multiplier;
    if (!hook(count, draw)) {
      value = at;
      return draw + 1;
    }
  }
  value = at;
  return draws;
}

// Either loop, as the rule says; word_type (std::uint32_t or std::uint64_t) wraps by itself.
template <typename word_type, typename hook_type>
std::uint64_t walk_draws(const bucket_rule& rule, word_type& value, word_type multiplier,
                         std::uint64_t draws, std::uint64_t* each, hook_type&& hook) {
  return rule.top_bits
             ? walk_top_bits(value, multiplier, rule.shift, draws, each, hook)
             : walk_remainder(value, multiplier, rule.buckets, rule.word, draws, each, hook);
}

}  // namespace hashspread::detail
