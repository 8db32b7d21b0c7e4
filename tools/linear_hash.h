// Any linear hash h(i) = (multiplier·i + addend) mod 2^32 with the bucket h mod buckets: its
// counts for the draws 0 … n−1, exactly, for every multiplier and addend, every number of
// buckets from 1 to 65536 and every n from 0 to 2^32, the whole period.
#pragma once

#include <cstdint>
#include <vector>

struct linear_hash {
  std::uint32_t multiplier = 52223;  // the program's hash, unless a tool is told otherwise
  std::uint32_t addend = 94399;
  std::uint32_t buckets = 10;

  friend bool operator==(const linear_hash&, const linear_hash&) = default;
};

inline constexpr std::uint32_t most_buckets = 65536;
inline constexpr std::uint64_t hash_period = std::uint64_t{1} << 32;  // every n up to this one

// How many of the draws 0 … draws−1 land in each bucket (draws at most 2^32), in closed form
// or by walking the draws, whichever costs less at that n.
std::vector<std::uint64_t> linear_hash_tally(const linear_hash& hash, std::uint64_t draws);

// The same counts in closed form alone, and by walking the draws one by one: the two ways the
// tally chooses between, which the tests and the benchmark call each on its own.
std::vector<std::uint64_t> closed_form_tally(const linear_hash& hash, std::uint64_t draws);
std::vector<std::uint64_t> walked_tally(const linear_hash& hash, std::uint64_t draws);

// The draws one by one, from draw 0 on: the independent reference that the tally is checked
// against. Slow on purpose.
struct linear_hash_walk {
  explicit linear_hash_walk(const linear_hash& hash);

  linear_hash hash;
  std::uint64_t draws = 0;
  std::uint32_t value;  // of the next draw; wraps modulo 2^32 by itself
  std::vector<std::uint64_t> counts;

  bool can_draw() const { return draws < hash_period; }
  void draw() {
    ++counts[value % hash.buckets];
    value += hash.multiplier;
    ++draws;
  }
  // Makes the draws up to, not including, index `end` (at most 2^32).
  void walk_to(std::uint64_t end) {
    while (draws < end && can_draw()) {
      draw();
    }
  }
};
