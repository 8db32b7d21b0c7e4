// count_text_check [FIRST LAST]: writes every whole number from FIRST to LAST (default 0 … 2^31,
// every count a tally can hold) as the program writes a count, and compares each line with
// what std::to_chars writes in the general form with six significant digits, on every usable
// core. Status 0 when every line agreed and the result line was written, 1 when one differed or
// standard output cannot be written, 2 for arguments it cannot use.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "command_line.h"
#include "hashspread.h"
#include "output.h"
#include "parallel_range.h"
#include "program_hash.h"

namespace {

constexpr const char* usage =
    "usage: count_text_check [FIRST LAST]\n"
    "Writes every whole number from FIRST to LAST inclusive as the program writes a count and\n"
    "compares it with std::to_chars' general form with six significant digits; whole numbers\n"
    "with 0 <= FIRST <= LAST <= 2147483648 (default: 0 2147483648).\n"
    "Status: 0 when every text agreed, 1 when one differed or standard output cannot be\n"
    "written, 2 for arguments it cannot use.\n";

// How many of the first differences are reported.
constexpr std::size_t differences_kept = 10;

// Threads take the range in blocks of this many numbers, in increasing order.
constexpr std::uint64_t block_size = std::uint64_t{1} << 20;

struct comparison {
  std::uint64_t first{};
  std::uint64_t last{};
  std::atomic<std::uint64_t> next_block{0};
  std::atomic<std::uint64_t> checked{0};
  std::mutex results_lock{};
  std::uint64_t differences = 0;
  std::vector<std::uint64_t> first_differences{};  // the smallest few, in order
};

bool same_text(std::uint64_t value) {
  number_line line{};
  const std::size_t length = format_number_line(line, static_cast<double>(value));
  std::array<char, number_line_size> expected{};
  const std::to_chars_result written =
      std::to_chars(expected.data(), expected.data() + expected.size() - 1,
                    static_cast<double>(value), std::chars_format::general, 6);
  if (written.ec != std::errc{}) {
    return false;
  }
  *written.ptr = '\n';
  const auto expected_length = static_cast<std::size_t>(written.ptr + 1 - expected.data());
  return std::string_view(line.data(), length) ==
         std::string_view(expected.data(), expected_length);
}

void compare_blocks(comparison& work) {
  std::uint64_t differences = 0;
  std::vector<std::uint64_t> first_differences;
  std::uint64_t checked = 0;
  const range_parts blocks(work.first, work.last, block_size);
  for (std::uint64_t block; (block = work.next_block.fetch_add(1)) < blocks.count;) {
    const auto [low, high] = blocks.part(block);
    for (std::uint64_t value = low; value <= high; ++value) {
      if (!same_text(value)) {
        ++differences;
        if (first_differences.size() < differences_kept) {
          first_differences.push_back(value);
        }
      }
    }
    checked += high - low + 1;
  }
  work.checked += checked;
  const std::scoped_lock lock(work.results_lock);
  work.differences += differences;
  work.first_differences.insert(work.first_differences.end(), first_differences.begin(),
                                first_differences.end());
  std::sort(work.first_differences.begin(), work.first_differences.end());
  work.first_differences.resize(std::min(work.first_differences.size(), differences_kept));
}

}  // namespace

int main(int argc, char** argv) {
  const command_line line = read_command_line(argc, argv, "count_text_check", usage, false);
  if (line.status) {
    return *line.status;
  }
  const range_arguments range =
      read_range_arguments(line.operands, "count_text_check", usage, whole_domain, whole_domain);
  if (range.status) {
    return *range.status;
  }
  const unsigned threads = usable_cores();
  const auto start = std::chrono::steady_clock::now();
  comparison work{.first = range.first, .last = range.last};
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back(compare_blocks, std::ref(work));
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const std::uint64_t total = range.last - range.first + 1;
  std::printf("checked %" PRIu64 " numbers from %" PRIu64 " to %" PRIu64
              " on %u threads in %.0f s: ",
              work.checked.load(), range.first, range.last, threads, seconds);
  if (work.checked != total) {
    std::printf("but %" PRIu64 " were to be checked\n", total);
    return status_after_output("count_text_check", 1);
  }
  if (work.differences == 0) {
    std::printf("every one written as std::to_chars writes it\n");
    return status_after_output("count_text_check", 0);
  }
  std::printf("%" PRIu64 " written otherwise than by std::to_chars, first at", work.differences);
  for (const std::uint64_t value : work.first_differences) {
    std::printf(" %" PRIu64, value);
  }
  std::printf("\n");
  return status_after_output("count_text_check", 1);
}
