// The progress line that the long tools draw on standard error when it is a terminal.
#pragma once

#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

// Room for one progress line: the words, two 20-digit counts, the share and the time left.
inline constexpr std::size_t progress_text_size = 160;
using progress_text = std::array<char, progress_text_size>;

// The text of one progress line, "verb done of total unit (p%), about s s left", after `seconds`
// of work: the time left is what the work so far took for each unit, times the units left.
inline progress_text progress_line(const char* verb, const char* unit, std::uint64_t done,
                                   std::uint64_t total, double seconds) {
  const double left =
      done == 0 ? 0 : seconds * static_cast<double>(total - done) / static_cast<double>(done);
  progress_text text{};
  static_cast<void>(std::snprintf(
      text.data(), text.size(), "%s %" PRIu64 " of %" PRIu64 " %s (%.1f%%), about %.0f s left",
      verb, done, total, unit, 100.0 * static_cast<double>(done) / static_cast<double>(total),
      left));
  return text;
}

// One progress line, drawn over the last on standard error.
inline void show_progress(const char* verb, const char* unit, std::uint64_t done,
                          std::uint64_t total, std::chrono::steady_clock::time_point start) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  static_cast<void>(
      std::fprintf(stderr, "\r%s   ", progress_line(verb, unit, done, total, seconds).data()));
}

// Clears the progress line, so that the terminal is left as it was found.
inline void clear_progress() { static_cast<void>(std::fputs("\r\033[K", stderr)); }
