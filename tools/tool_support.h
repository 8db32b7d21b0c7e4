// What the tools (exhaustive_check, count_text_check, spread_records, spread_at) share: the
// domain of n, the help option, reading a whole-number argument or a range of them, refusing
// one with a message and the usage, a status that tells when standard output was lost, showing
// progress on a terminal, and the spread of a tally.
#pragma once

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "hashspread.h"
#include "linear_hash.h"

// n = 0 … 2^31 hold every distinct tally: any larger n makes 2^31 draws as well.
inline constexpr std::uint64_t whole_domain = std::uint64_t{1} << 31;

// Whether an argument asks for the usage.
inline bool is_help_option(std::string_view argument) {
  return argument == "-h" || argument == "--help";
}

// A whole decimal number and nothing else; nullopt for anything that is not one. A number
// beyond 64 bits saturates, so that callers refuse it as too large, like any other.
inline std::optional<std::uint64_t> parse_whole_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::invalid_argument || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return error == std::errc::result_out_of_range ? std::numeric_limits<std::uint64_t>::max()
                                                 : value;
}

// "program: message argument", then the usage, on standard error; the status 2 to return.
inline int refuse_with_usage(const char* program, const char* usage, const char* message,
                             std::string_view argument = "") {
  // Standard error is the last resort: a message that cannot be written there is lost.
  static_cast<void>(std::fprintf(stderr, "%s: %s%.*s\n%s", program, message,
                                 static_cast<int>(argument.size()), argument.data(), usage));
  return 2;
}

// The status to end with: `status`, unless what was written to standard output is lost (a full
// disk, a closed pipe), which ends with 1 and a message, so that no caller takes it as a result.
inline int status_after_output(const char* program, int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    static_cast<void>(std::fprintf(stderr, "%s: cannot write standard output\n", program));
    return 1;
  }
  return status;
}

// The usage on standard output, for --help: status 0 once it is written, as for any result.
inline int print_usage(const char* program, const char* usage) {
  static_cast<void>(std::fputs(usage, stdout));  // a failure stays in stdout's error indicator
  return status_after_output(program, 0);
}

// The range that the arguments [FIRST LAST] ask for, 0 … 2^31 without them; or, where the
// tool is to end at once, the status: 0 once --help printed the usage, 2 once arguments it
// cannot use were refused with a message and the usage.
struct range_arguments {
  std::uint64_t first = 0;
  std::uint64_t last = whole_domain;
  std::optional<int> status;
};

inline range_arguments read_range_arguments(int argc, char** argv, const char* program,
                                            const char* usage,
                                            std::uint64_t largest = whole_domain) {
  range_arguments range;
  const auto refuse = [&](const char* message, std::string_view argument = "") {
    range.status = refuse_with_usage(program, usage, message, argument);
    return range;
  };
  if (argc == 2 && is_help_option(argv[1])) {
    range.status = print_usage(program, usage);
    return range;
  }
  if (argc != 1 && argc != 3) {
    return refuse("expected no arguments or two, FIRST and LAST");
  }
  if (argc == 3) {
    const std::optional<std::uint64_t> low = parse_whole_number(argv[1]);
    const std::optional<std::uint64_t> high = parse_whole_number(argv[2]);
    if (!low) {
      return refuse("FIRST is not a whole number: ", argv[1]);
    }
    if (!high) {
      return refuse("LAST is not a whole number: ", argv[2]);
    }
    if (*high > largest) {
      const std::string message = "LAST is above " + std::to_string(largest) + ": ";
      return refuse(message.c_str(), argv[2]);
    }
    if (*low > *high) {
      return refuse("FIRST is above LAST");
    }
    range.first = *low;
    range.last = *high;
  }
  return range;
}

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

// The hash a tool works on, from --multiplier A, --addend C and --buckets B (each also as
// --name=value; the program's hash where none is given), and where the operands start; or,
// where the tool is to end at once, the status: 0 once --help printed the usage, 2 once an
// option it cannot use (not a number, out of range, 0 buckets, repeated or unknown) was refused
// with a message and the usage.
struct hash_options {
  linear_hash hash;
  bool chosen = false;  // any of the three given
  int operands = 1;     // the index in argv of the first argument that is no option
  std::optional<int> status;
};

inline hash_options read_hash_options(int argc, char** argv, const char* program,
                                      const char* usage) {
  hash_options options;
  const auto refuse = [&](const char* message, std::string_view argument = "") {
    options.status = refuse_with_usage(program, usage, message, argument);
    return options;
  };
  constexpr int multiplier_option = 'A';
  constexpr int addend_option = 'C';
  constexpr int buckets_option = 'B';
  const std::array<option, 5> long_options = {{{"multiplier", required_argument, nullptr, 'A'},
                                               {"addend", required_argument, nullptr, 'C'},
                                               {"buckets", required_argument, nullptr, 'B'},
                                               {"help", no_argument, nullptr, 'h'},
                                               {nullptr, 0, nullptr, 0}}};
  bool seen_multiplier = false;
  bool seen_addend = false;
  bool seen_buckets = false;
  opterr = 0;  // the tool's own message, with its usage
  optind = 1;
  // "+": options come first, and the first argument that is none ends them, as POSIX has it.
  // getopt_long keeps its place in globals: the tools read their options before any thread.
  for (;;) {
    // A negative number is an operand, for the tool to refuse as such; and -h or --help asks
    // for the usage only alone: with more, it is an operand too, as the tools have taken it.
    if (optind < argc) {
      const std::string_view next = argv[optind];
      const bool negative_number =
          next.size() > 1 && next[0] == '-' && next[1] >= '0' && next[1] <= '9';
      if (negative_number || (is_help_option(next) && argc != 2)) {
        break;
      }
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    const int chosen = getopt_long(argc, argv, "+h", long_options.data(), nullptr);
    if (chosen == -1) {
      break;
    }
    if (chosen == 'h') {
      options.status = print_usage(program, usage);
      return options;
    }
    if (chosen == '?' || chosen == ':') {
      return refuse("unknown option, or one without its value: ", argv[optind - 1]);
    }
    const char* const name = chosen == multiplier_option ? "--multiplier"
                             : chosen == addend_option   ? "--addend"
                                                         : "--buckets";
    bool& seen = chosen == multiplier_option ? seen_multiplier
                 : chosen == addend_option   ? seen_addend
                                             : seen_buckets;
    if (seen) {
      return refuse("an option given twice: ", name);
    }
    seen = true;
    const std::optional<std::uint64_t> value = parse_whole_number(optarg);
    if (!value) {
      return refuse("not a whole number: ", optarg);
    }
    const std::uint64_t largest = chosen == buckets_option ? most_buckets : hash_period - 1;
    const std::uint64_t smallest = chosen == buckets_option ? 1 : 0;
    if (*value < smallest || *value > largest) {
      const std::string message =
          std::string(name) + (chosen == buckets_option ? " is not from 1 to 65536: "
                                                        : " is not from 0 to 4294967295: ");
      return refuse(message.c_str(), optarg);
    }
    const auto chosen_value = static_cast<std::uint32_t>(*value);
    (chosen == multiplier_option ? options.hash.multiplier
     : chosen == addend_option   ? options.hash.addend
                                 : options.hash.buckets) = chosen_value;
    options.chosen = true;
  }
  options.operands = optind;
  return options;
}

// The next line as a whole number up to `largest`, read one character at a time, so that a line
// of any length is judged whole: nullopt for anything else (an empty line, a sign, a blank, a
// letter, a number past `largest`). `ended` is set at the end of input, before any character.
inline std::optional<std::uint64_t> read_line_number(std::FILE* in, std::uint64_t largest,
                                                     bool& ended) {
  int c = std::getc(in);
  ended = c == EOF;
  std::uint64_t value = 0;
  bool has_digit = false;
  bool valid = true;
  for (; c != EOF && c != '\n'; c = std::getc(in)) {
    if (c < '0' || c > '9') {
      valid = false;
    } else if (valid) {
      has_digit = true;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      valid = value <= largest;  // past it, the digits are only consumed
    }
  }
  return valid && has_digit ? std::optional<std::uint64_t>(value) : std::nullopt;
}

// Reads one whole number n from 0 to 2^32 a line from standard input and hands each to `answer`,
// which prints its answer: status 0 at the end of input once everything was written, 2 at a
// line that is no such number (nothing is printed for it or after it), 1 where standard input
// cannot be read or standard output written.
template <typename answer_type>
int answer_each_line(const char* program, const answer_type& answer) {
  for (std::uint64_t line = 1;; ++line) {
    bool ended = false;
    const std::optional<std::uint64_t> n = read_line_number(stdin, hash_period, ended);
    if (std::ferror(stdin) != 0) {
      static_cast<void>(std::fprintf(stderr, "%s: cannot read standard input\n", program));
      return 1;
    }
    if (ended) {
      return status_after_output(program, 0);
    }
    if (!n) {
      static_cast<void>(
          std::fprintf(stderr, "%s: line %" PRIu64 " is not a whole number from 0 to 4294967296\n",
                       program, line));
      return status_after_output(program, 2);
    }
    answer(*n);
  }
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

// A range first … last cut into parts of `size` numbers, in order, the last perhaps shorter: how
// the tools share a range out among threads that each take the next part.
struct range_parts {
  struct bounds {
    std::uint64_t low;
    std::uint64_t high;
  };

  range_parts(std::uint64_t first_number, std::uint64_t last_number, std::uint64_t part_size)
      : first(first_number),
        last(last_number),
        size(part_size),
        count((last_number - first_number) / part_size + 1) {}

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

// The fullest bucket's count minus the emptiest's.
inline double spread_of(const bucket_counts& counts) {
  const auto [emptiest, fullest] = std::minmax_element(counts.begin(), counts.end());
  return *fullest - *emptiest;
}
