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
    std::uint64_t low;
    std::uint64_t high;
  };

  range_parts(std::uint64_t first_number, std::uint64_t last_number, std::uint64_t numbers_a_part)
      : first(first_number),
        last(last_number),
        size(numbers_a_part),
        count((last_number - first_number) / numbers_a_part + 1) {}

  bounds part(std::uint64_t index) const {
    const std::uint64_t low = first + index * size;
    return {low, std::min(last, low + size - 1)};
  }

  // Parts for `threads` threads: several each, so that threads that drew cheaper parts take
  // more of them, and at most `largest` numbers each.
  static std::uint64_t size_for(std::uint64_t first, std::uint64_t last, unsigned threads,
                                std::uint64_t largest = std::numeric_limits<std::uint64_t>::max()) {
    constexpr std::uint64_t parts_per_thread = 8;
    const std::uint64_t numbers = last - first + 1;
    const std::uint64_t parts = std::min(numbers, std::max(threads, 1U) * parts_per_thread);
    return std::min((numbers + parts - 1) / parts, largest);
  }

  std::uint64_t first;
  std::uint64_t last;
  std::uint64_t size;
  std::uint64_t count;
};
