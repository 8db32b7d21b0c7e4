// The one loop that walks the draws, for walk::walk_to (so walked_counts) and for the records:
// each draw raises its bucket's count and hands the count reached to a hook, a template
// parameter that the compiler inlines, so that a hook that does nothing costs nothing.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "bucket_line.h"
#include "hashspread/linear_hash.hpp"
#include "wide_word.h"

namespace hashspread::detail {

// Which loop walks a hash's draws.
enum class walk_loop : std::uint8_t {
  remainder,  // h mod B
  bits,       // the top bits, or a window: (h >> shift) & mask
  range,      // ⌊h·B / M⌋
};

// How a draw's value is put in its bucket and how it moves on: the bucket is value mod buckets,
// a run of its bits, (value >> shift) & mask (the top bits need no mask), or ⌊value·B / M⌋ (kept
// as a quotient and rest that move by A·B's); the value moves by the multiplier mod 2^w, or mod
// the modulus. One bucket is taken as h mod 1: the shift would be the whole word.
struct bucket_rule {
  walk_loop loop = walk_loop::remainder;
  unsigned shift = 0;      // for the bits: those below the bucket's
  std::uint64_t mask = 0;  // for a window: 2^K − 1; 0 for the top bits, which need none
  std::uint64_t buckets = 1;
  unsigned word = 32;
  std::uint64_t modulus = 0;        // 0: 2^w, which the word wraps at by itself
  scaled_by_buckets scaled_step{};  // for the range: A·B by M
};

inline bucket_rule bucket_rule_of(const linear_hash& hash) {
  bucket_rule rule{.buckets = hash.buckets, .word = hash.word, .modulus = hash.modulus};
  if (hash.buckets == 1 || hash.map == bucket_map::remainder) {
    return rule;
  }
  if (hash.map == bucket_map::range) {
    rule.loop = walk_loop::range;
    rule.scaled_step = scaled_of(hash, hash.multiplier);
    return rule;
  }
  rule.loop = walk_loop::bits;
  rule.shift = bits_below(hash);
  const bool to_the_top =
      rule.shift + static_cast<unsigned>(std::countr_zero(hash.buckets)) == hash.word;
  rule.mask = to_the_top ? 0 : hash.buckets - 1;
  return rule;
}

// The value of draw n, (A·n + C) mod M.
inline std::uint64_t value_of_draw(const linear_hash& hash, std::uint64_t n) {
  if (hash.modulus == 0) {
    const std::uint64_t mask = hash.word == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << 32) - 1;
    return (hash.multiplier * n + hash.addend) & mask;
  }
  const auto moved =
      static_cast<std::uint64_t>(uint128{hash.multiplier} * uint128{n} % uint128{hash.modulus});
  // moved + C, less P where it reaches P, without passing 2^64.
  const std::uint64_t room = hash.modulus - hash.addend;
  return moved >= room ? moved - room : moved + hash.addend;
}

// Adds a step below 2^w to a value, modulo 2^w, which word_type wraps at by itself; true where
// it wrapped.
template <typename word_type>
struct word_adder {
  word_type step = 0;
  bool add(word_type& at) const {
    const word_type next = at + step;
    const bool wrapped = next < at;
    at = next;
    return wrapped;
  }
};

// The same modulo M below 2^w, without passing 2^w on the way: at + step reaches M where at
// reaches M − step.
template <typename word_type>
struct modulus_adder {
  word_type step = 0;
  word_type room = 0;  // M − step, at least 1
  bool add(word_type& at) const {
    const bool wrapped = at >= room;
    at = wrapped ? at - room : at + step;
    return wrapped;
  }
};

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
// M mod B less where the value wraps (`wrap`): no division.
template <typename adder_type, typename word_type, typename hook_type>
std::uint64_t walk_remainder(word_type& value, const adder_type& adder, std::uint64_t buckets,
                             std::uint32_t wrap, std::uint64_t draws, std::uint64_t* each,
                             hook_type&& hook) {
  const auto b = static_cast<std::uint32_t>(buckets);
  const auto step = static_cast<std::uint32_t>(adder.step % buckets);
  const std::uint32_t step_on_wrap = step >= wrap ? step - wrap : step + b - wrap;
  auto bucket = static_cast<std::uint32_t>(value % buckets);
  word_type at = value;
  for (std::uint64_t draw = 0; draw < draws; ++draw) {
    const std::uint64_t count = ++each[bucket];
    bucket += adder.add(at) ? step_on_wrap : step;
    bucket = bucket >= b ? bucket - b : bucket;
    if (!hook(count, draw)) {
      value = at;
      return draw + 1;
    }
  }
  value = at;
  return draws;
}

// The same for the top bits, h >> shift, or a window, (h >> shift) & mask.
template <bool masked, typename word_type, typename hook_type>
std::uint64_t walk_bits(word_type& value, word_type multiplier, unsigned shift, word_type mask,
                        std::uint64_t draws, std::uint64_t* each, hook_type&& hook) {
  word_type at = value;
  for (std::uint64_t draw = 0; draw < draws; ++draw) {
    const word_type bucket = masked ? (at >> shift) & mask : at >> shift;
    const std::uint64_t count = ++each[bucket];
    at += multiplier;
    if (!hook(count, draw)) {
      value = at;
      return draw + 1;
    }
  }
  value = at;
  return draws;
}

// The same for the range, ⌊h·B / M⌋: h·B is kept as bucket·M + rest, and a draw adds A·B, which is
// m·M + a', less B·M where h wraps; the rest's own wrap past M carries one into the bucket. The
// bucket stays below B by itself, as the sum is h·B of the next value.
template <typename adder_type, typename word_type, typename hook_type>
std::uint64_t walk_range(word_type& value, const adder_type& adder, const adder_type& rest_adder,
                         std::uint64_t step, std::uint64_t buckets, word_type rest,
                         std::uint64_t bucket, std::uint64_t draws, std::uint64_t* each,
                         hook_type&& hook) {
  const auto b = static_cast<std::uint32_t>(buckets);
  const auto m = static_cast<std::uint32_t>(step);
  auto at_bucket = static_cast<std::uint32_t>(bucket);
  word_type at = value;
  for (std::uint64_t draw = 0; draw < draws; ++draw) {
    const std::uint64_t count = ++each[at_bucket];
    const bool wrapped = adder.add(at);
    const bool carried = rest_adder.add(rest);
    at_bucket += m + (carried ? 1U : 0U);
    at_bucket -= wrapped ? b : 0U;
    if (!hook(count, draw)) {
      value = at;
      return draw + 1;
    }
  }
  value = at;
  return draws;
}

// The loop of the rule, with the value's adder of its modulus.
template <typename adder_type, typename word_type, typename hook_type>
std::uint64_t walk_draws_by(const bucket_rule& rule, word_type& value, const adder_type& adder,
                            std::uint64_t draws, std::uint64_t* each, hook_type&& hook) {
  if (rule.loop == walk_loop::range) {
    // Where the walk starts, by one division: h·B by M.
    const scaled_by_buckets start = scaled_of(value, rule.buckets, rule.word, rule.modulus);
    const auto rest_step = static_cast<word_type>(rule.scaled_step.rest);
    adder_type rest_adder{rest_step};
    if constexpr (std::is_same_v<adder_type, modulus_adder<word_type>>) {
      rest_adder.room = static_cast<word_type>(rule.modulus - rest_step);
    }
    return walk_range(value, adder, rest_adder, rule.scaled_step.quotient, rule.buckets,
                      static_cast<word_type>(start.rest), start.quotient, draws, each, hook);
  }
  const std::uint32_t wrap = rule.modulus == 0
                                 ? word_mod(rule.word, rule.buckets)
                                 : static_cast<std::uint32_t>(rule.modulus % rule.buckets);
  return walk_remainder(value, adder, rule.buckets, wrap, draws, each, hook);
}

// The rule's loop; word_type (std::uint32_t or std::uint64_t) wraps at 2^w by itself.
template <typename word_type, typename hook_type>
std::uint64_t walk_draws(const bucket_rule& rule, word_type& value, word_type multiplier,
                         std::uint64_t draws, std::uint64_t* each, hook_type&& hook) {
  if (rule.loop == walk_loop::bits) {
    return rule.mask == 0
               ? walk_bits<false>(value, multiplier, rule.shift, word_type{0}, draws, each, hook)
               : walk_bits<true>(value, multiplier, rule.shift, static_cast<word_type>(rule.mask),
                                 draws, each, hook);
  }
  if (rule.modulus == 0) {
    return walk_draws_by(rule, value, word_adder<word_type>{multiplier}, draws, each, hook);
  }
  const auto room = static_cast<word_type>(rule.modulus - multiplier);
  return walk_draws_by(rule, value, modulus_adder<word_type>{multiplier, room}, draws, each, hook);
}

}  // namespace hashspread::detail
