// spread_records [--multiplier A] [--addend C] [--buckets B] [LAST]: makes the draws 0 … LAST−1
// of the program's hash, or of the linear hash the options name, one by one (default
// LAST = 2147483648, the program's whole domain; for another hash 2^32, the period) and prints a
// row each time the spread, the fullest bucket's count minus the emptiest's after the first n
// draws, reaches a new maximum: that n and the spread, apart by a tab, under a header naming the
// two columns. On one core, and below 2^28 draws, plain draw by draw, so that the table stands
// on its own; a longer walk goes on every usable core, each part walked draw by draw from the
// counts that the closed-form tally gives at its start. Progress and the time left go to
// standard error when it is a terminal. Status 0 when the whole table was written, 2 for an
// argument it cannot use, 1 when standard output cannot be written.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "draw_by_draw.h"
#include "exhaustive.h"
#include "linear_hash.h"
#include "tool_support.h"

namespace {

constexpr const char* usage =
    "usage: spread_records [--multiplier A] [--addend C] [--buckets B] [LAST]\n"
    "Makes the draws 0 ... LAST-1 of h(i) = (A*i + C) mod 2^32 with the bucket h mod B one by\n"
    "one and prints each n at which the spread (the fullest bucket's count minus the\n"
    "emptiest's) reaches a new maximum, with that spread. LAST is a whole number from 1 to\n"
    "4294967296 (default: 2147483648 for the program's hash, 4294967296 for another). A and C\n"
    "are from 0 to 4294967295, B from 1 to 65536 (default: the program's hash, A = 52223,\n"
    "C = 94399, B = 10).\n"
    "Status: 0 when the table was written, 1 when standard output cannot be written,\n"
    "2 for an argument it cannot use.\n";

int refuse(const char* message, std::string_view argument = "") {
  return refuse_with_usage("spread_records", usage, message, argument);
}

// Progress is looked at once per this many draws, so the clock costs nothing that shows.
constexpr std::uint64_t progress_step = std::uint64_t{1} << 24;

// Walks shorter than this go on one core: threads would not pay for themselves.
constexpr std::uint64_t walk_alone_below = std::uint64_t{1} << 28;
// Parts of at most this many draws, so that a part's own records, which a hash that sets one at
// every draw fills with every draw, stay within bounds until they are printed.
constexpr std::uint64_t most_part = std::uint64_t{1} << 22;

// The bucket of a walk's next draw: the program's by its constant, which divides faster.
template <typename walk_type>
std::uint64_t next_bucket(const walk_type& walk, std::uint64_t buckets) {
  if constexpr (std::is_same_v<walk_type, draw_by_draw>) {
    return walk.value % bucket_count;
  } else {
    return walk.value % buckets;
  }
}

// The table of records of the draws 0 … last−1 of a walk (the program's, or any hash's).
template <typename walk_type>
void print_records(walk_type walk, std::uint64_t buckets, std::uint64_t last, bool on_terminal) {
  const auto start = std::chrono::steady_clock::now();
  std::printf("n\tspread\n");
  using count_type = typename decltype(walk.counts)::value_type;
  count_type fullest = 0;
  count_type record = 0;
  bool progress_shown = false;  // a progress line stands where the next row would be written
  while (walk.draws < last) {
    const std::uint64_t bucket = next_bucket(walk, buckets);
    walk.draw();
    // The spread grows only when the bucket just filled passes the fullest: only then can it
    // reach a new maximum, and only then is the emptiest looked for.
    if (walk.counts[bucket] > fullest) {
      fullest = walk.counts[bucket];
      const count_type spread = fullest - *std::min_element(walk.counts.begin(), walk.counts.end());
      if (spread > record) {
        record = spread;
        // The row goes on a line of its own, not onto the progress line a terminal shows.
        if (progress_shown) {
          clear_progress();
          progress_shown = false;
        }
        std::printf("%" PRIu64 "\t%" PRIu64 "\n", walk.draws, static_cast<std::uint64_t>(spread));
      }
    }
    if (on_terminal && walk.draws % progress_step == 0) {
      static_cast<void>(std::fflush(stdout));  // the rows so far before the line drawn below them
      show_progress("made", "draws", walk.draws, last, start);
      progress_shown = true;
    }
  }
  if (on_terminal) {
    clear_progress();
  }
}

// A walk that has made the draws 0 … draws−1, from the closed-form tally, not by walking them.
draw_by_draw program_walk_after(std::uint64_t draws) {
  return {.draws = draws,
          .value = static_cast<std::uint32_t>(52223 * draws + 94399),
          .counts = tally(draws)};
}

linear_hash_walk linear_walk_after(const linear_hash& hash, std::uint64_t draws) {
  linear_hash_walk walk(hash);
  walk.draws = draws;
  walk.value = static_cast<std::uint32_t>(std::uint64_t{hash.multiplier} * draws + hash.addend);
  walk.counts = closed_form_tally(hash, draws);
  return walk;
}

struct record {
  std::uint64_t n;
  std::uint64_t spread;
};

// The n from walk.draws + 1 to last whose spread is above every spread before it in that run
// and above the spread the walk starts with: where every record of the whole walk in that run
// must lie. `made` gains the draws as they are made.
template <typename walk_type>
std::vector<record> records_in(walk_type walk, std::uint64_t buckets, std::uint64_t last,
                               std::atomic<std::uint64_t>& made) {
  std::vector<record> found;
  const auto [emptiest, fullest_count] =
      std::minmax_element(walk.counts.begin(), walk.counts.end());
  auto fullest = *fullest_count;
  auto highest = fullest - *emptiest;
  std::uint64_t unreported = 0;
  while (walk.draws < last) {
    const std::uint64_t bucket = next_bucket(walk, buckets);
    walk.draw();
    if (walk.counts[bucket] > fullest) {
      fullest = walk.counts[bucket];
      const auto spread = fullest - *std::min_element(walk.counts.begin(), walk.counts.end());
      if (spread > highest) {
        highest = spread;
        found.push_back({walk.draws, static_cast<std::uint64_t>(spread)});
      }
    }
    if (++unreported == progress_step) {
      made += unreported;
      unreported = 0;
    }
  }
  made += unreported;
  return found;
}

// The records of the draws 0 … last−1 on `threads` threads: the draws cut into parts, each
// walked from its first draw on, with the counts there from the closed-form tally; each part's
// own records are then taken in order, as far as they pass the records before them, so that
// the table is the one walk's. `walk_after(d)` is a walk that has made the draws 0 … d−1.
template <typename walk_maker>
void print_records_on_cores(const walk_maker& walk_after, std::uint64_t buckets, std::uint64_t last,
                            unsigned threads, bool on_terminal) {
  const auto start = std::chrono::steady_clock::now();
  std::printf("n\tspread\n");
  const range_parts parts(0, last - 1, range_parts::size_for(0, last - 1, threads, most_part));
  std::vector<std::vector<record>> found(parts.count);
  std::vector<std::atomic<bool>> done(parts.count);
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> made{0};
  const auto work = [&] {
    for (std::uint64_t part; (part = next.fetch_add(1)) < parts.count;) {
      const auto [low, high] = parts.part(part);
      found[part] = records_in(walk_after(low), buckets, high + 1, made);
      done[part] = true;
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back(work);
  }
  std::uint64_t highest = 0;
  bool progress_shown = false;
  auto next_report = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (std::uint64_t part = 0; part < parts.count; ++part) {
    while (!done[part]) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (on_terminal && std::chrono::steady_clock::now() >= next_report) {
        static_cast<void>(std::fflush(stdout));
        show_progress("made", "draws", made, last, start);
        progress_shown = true;
        next_report += std::chrono::seconds(1);
      }
    }
    for (const record& r : found[part]) {
      if (r.spread > highest) {
        highest = r.spread;
        if (progress_shown) {
          clear_progress();
          progress_shown = false;
        }
        std::printf("%" PRIu64 "\t%" PRIu64 "\n", r.n, r.spread);
      }
    }
    std::vector<record>().swap(found[part]);
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  if (on_terminal) {
    clear_progress();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const hash_options options = read_hash_options(argc, argv, "spread_records", usage);
  if (options.status) {
    return *options.status;
  }
  const int operands = argc - options.operands;
  if (operands > 1) {
    return refuse("expected at most one argument, LAST");
  }
  std::uint64_t last = options.chosen ? hash_period : whole_domain;
  if (operands == 1) {
    const std::string_view argument = argv[options.operands];
    const std::optional<std::uint64_t> parsed = parse_whole_number(argument);
    if (!parsed) {
      return refuse("LAST is not a whole number: ", argument);
    }
    if (*parsed == 0 || *parsed > hash_period) {
      return refuse("LAST is not from 1 to 4294967296: ", argument);
    }
    last = *parsed;
  }

  const bool on_terminal = ::isatty(STDERR_FILENO) != 0;
  const bool program_hash = !options.chosen && last <= whole_domain;
  // A short walk, or one core, walks alone, standing on nothing else; a long one on every core
  // the process may use, from the tally's counts where each part starts.
  const unsigned threads = last < walk_alone_below ? 1 : usable_cores();
  if (threads == 1) {
    // The program's walk, the faster, within its domain; any hash's walk past it or for another.
    if (program_hash) {
      print_records(draw_by_draw{}, bucket_count, last, on_terminal);
    } else {
      print_records(linear_hash_walk(options.hash), options.hash.buckets, last, on_terminal);
    }
  } else if (program_hash) {
    print_records_on_cores(program_walk_after, bucket_count, last, threads, on_terminal);
  } else {
    const auto walk_after = [&options](std::uint64_t draws) {
      return linear_walk_after(options.hash, draws);
    };
    print_records_on_cores(walk_after, options.hash.buckets, last, threads, on_terminal);
  }
  return status_after_output("spread_records", 0);
}
