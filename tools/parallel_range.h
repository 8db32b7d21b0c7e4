// A range of numbers shared out among threads: the cores a tool may use, and the range cut into
// parts that the threads take in order.
#pragma once

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>

// The cores this process may run on, which taskset or a container may hold below all there are.
inline unsigned usable_cores() {
#ifdef __linux__
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
    return static_cast<unsigned>(std::max(CPU_COUNT(&cores), 1));
  }
#endif
  return std::max(std::thread::hardware_concurrency(), 1U);
}

// A range first … last cut into parts of `size` numbers, in order, the last perhaps shorter.
struct range_parts {
  struct bounds {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
  };

  range_parts(std::uint64_t first_number, std::uint64_t last_number, std::uint64_t numbers_a_part)
      : first(first_number),
        last(last_number),
        size(numbers_a_part),
        count((last_number - first_number) / numbers_a_part + 1) {}

  // Neither bound is made past `last`, which may be 2^64 - 1.
  bounds part(std::uint64_t index) const {
    const std::uint64_t low = first + index * size;
    return {low, last - low < size - 1 ? last : low + size - 1};
  }

  // Parts for `threads` threads: several each, so that threads that drew cheaper parts take
  // more of them, and at most `largest` numbers each.
  static std::uint64_t size_for(std::uint64_t first, std::uint64_t last, unsigned threads,
                                std::uint64_t largest = std::numeric_limits<std::uint64_t>::max()) {
    constexpr std::uint64_t parts_per_thread = 8;
    // From the numbers less one, which 0 … 2^64 - 1 holds where the count of them would wrap.
    const std::uint64_t span = last - first;
    const std::uint64_t parts =
        std::min(span, std::uint64_t{std::max(threads, 1U)} * parts_per_thread - 1) + 1;
    return std::min(span / parts + 1, largest);
  }

  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t size = 1;
  std::uint64_t count = 1;
};
