// What the tools read from their command line: the hash options (--multiplier, --addend,
// --buckets), --help and --version, by getopt_long, and the whole-number operands after them;
// each refusal with a message that names what it refuses, and the usage.
#pragma once

#include <getopt.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "output.h"
#include "program_hash.h"

#ifndef HASHSPREAD_VERSION
#error "HASHSPREAD_VERSION names the version --version prints"
#endif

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
inline int refuse_with_usage(const char* program, const char* usage, std::string_view message,
                             std::string_view argument = "") {
  // Standard error is the last resort: a message that cannot be written there is lost.
  static_cast<void>(std::fprintf(stderr, "%s: %.*s%.*s\n%s", program,
                                 static_cast<int>(message.size()), message.data(),
                                 static_cast<int>(argument.size()), argument.data(), usage));
  return 2;
}

// The usage on standard output, for --help, and the version, for --version: status 0 once it
// is written, as for any result.
inline int print_usage(const char* program, const char* usage) {
  static_cast<void>(std::fputs(usage, stdout));  // a failure stays in stdout's error indicator
  return status_after_output(program, 0);
}
inline int print_version(const char* program) {
  static_cast<void>(std::printf("%s %s\n", program, HASHSPREAD_VERSION));
  return status_after_output(program, 0);
}

// The hash a tool works on and the operands after the options; or, where the tool is to end at
// once, its status: 0 once --help or --version printed what it asks for, 2 once an option was
// refused.
struct command_line {
  hashspread::linear_hash hash = program_hash;
  bool chosen = false;  // any of the hash options given
  std::span<char* const> operands;
  std::optional<int> status;
};

namespace command_line_detail {

constexpr int multiplier_option = 'A';
constexpr int addend_option = 'C';
constexpr int buckets_option = 'B';
constexpr int help_option = 'h';
constexpr int version_option = 'V';

// The hash options first, so that a tool without them takes the table from the help option on.
inline constexpr std::array<option, 6> long_options = {{
    {"multiplier", required_argument, nullptr, multiplier_option},
    {"addend", required_argument, nullptr, addend_option},
    {"buckets", required_argument, nullptr, buckets_option},
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
}};
inline constexpr std::size_t first_general_option = 3;

inline std::string option_name(int value) {
  for (const option& each : long_options) {
    if (each.name != nullptr && each.val == value) {
      return std::string("--") + each.name;
    }
  }
  return std::string("-") + static_cast<char>(value);
}

// Why getopt_long refused a long option (it says only that it did, and the C libraries say it
// in other ways): unknown, ambiguous, given a value it takes none of, or without its value.
inline std::string long_option_refusal(std::string_view argument, const option* table) {
  const std::size_t equals = argument.find('=');
  const std::string_view written = argument.substr(2, equals - 2);
  const option* match = nullptr;
  int matches = 0;
  for (const option* each = table; each->name != nullptr; ++each) {
    if (std::string_view(each->name).starts_with(written)) {
      match = each;
      ++matches;
    }
  }
  if (matches > 1) {
    return "ambiguous option: " + std::string(argument);
  }
  if (matches == 0) {
    return "unknown option: " + std::string(argument);
  }
  if (match->has_arg == no_argument) {
    return option_name(match->val) + " takes no value: " + std::string(argument);
  }
  return option_name(match->val) + " needs a value";
}

// A negative number is an operand, for the tool to refuse as such, not a cluster of options.
inline bool is_negative_number(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
}

}  // namespace command_line_detail

// Options come first, and the first argument that is none ends them, as POSIX has it; a long
// option may be abbreviated to any prefix that names it alone (--mult), as getopt_long takes it.
// -h, --help and --version stand alone. `takes_hash`: whether the tool has the hash options.
inline command_line read_command_line(int argc, char** argv, const char* program, const char* usage,
                                      bool takes_hash = true) {
  namespace detail = command_line_detail;
  command_line line;
  const auto refuse = [&](std::string_view message, std::string_view argument = "") {
    line.status = refuse_with_usage(program, usage, message, argument);
    return line;
  };
  const option* const table =
      detail::long_options.data() + (takes_hash ? 0 : detail::first_general_option);
  bool seen_multiplier = false;
  bool seen_addend = false;
  bool seen_buckets = false;
  opterr = 0;  // the tool's own message, with its usage
  optind = 1;
  // getopt_long keeps its place in globals: the tools read their options before any thread.
  for (;;) {
    if (optind < argc && detail::is_negative_number(argv[optind])) {
      break;
    }
    const int at = optind;  // the argument that getopt_long reads from, inside a cluster too
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    const int chosen = getopt_long(argc, argv, "+:h", table, nullptr);
    if (chosen == -1) {
      break;
    }
    const std::string_view argument = argv[at];
    if (chosen == detail::help_option || chosen == detail::version_option) {
      // Alone: the only argument, taken whole (not -hx, -hh, or with an operand).
      if (argc != 2 || optind != 2) {
        return refuse(detail::option_name(chosen) + " stands alone, without other arguments");
      }
      line.status =
          chosen == detail::help_option ? print_usage(program, usage) : print_version(program);
      return line;
    }
    if (chosen == ':' || chosen == '?') {
      if (argument.starts_with("--")) {
        return refuse(detail::long_option_refusal(argument, table));
      }
      return refuse("unknown option: -", std::string(1, static_cast<char>(optopt)));
    }
    const std::string name = detail::option_name(chosen);
    bool& seen = chosen == detail::multiplier_option ? seen_multiplier
                 : chosen == detail::addend_option   ? seen_addend
                                                     : seen_buckets;
    if (seen) {
      return refuse("an option given twice: ", name);
    }
    seen = true;
    const std::optional<std::uint64_t> value = parse_whole_number(optarg);
    if (!value) {
      return refuse(name + " is not a whole number: ", optarg);
    }
    const bool buckets = chosen == detail::buckets_option;
    const std::uint64_t smallest = buckets ? 1 : 0;
    const std::uint64_t largest = buckets ? hashspread::most_buckets : hashspread::period - 1;
    if (*value < smallest || *value > largest) {
      return refuse(
          name + (buckets ? " is not from 1 to 65536: " : " is not from 0 to 4294967295: "),
          optarg);
    }
    (chosen == detail::multiplier_option ? line.hash.multiplier
     : chosen == detail::addend_option   ? line.hash.addend
                                         : line.hash.buckets) = *value;
    line.chosen = true;
  }
  line.operands = std::span<char* const>(argv + optind, argv + argc);
  return line;
}

// The range that the operands [FIRST LAST] ask for, 0 … `default_last` without them; or the
// status 2 once operands it cannot use were refused with a message and the usage.
struct range_arguments {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::optional<int> status;
};

inline range_arguments read_range_arguments(std::span<char* const> operands, const char* program,
                                            const char* usage, std::uint64_t default_last,
                                            std::uint64_t largest) {
  range_arguments range{.first = 0, .last = default_last, .status = std::nullopt};
  const auto refuse = [&](std::string_view message, std::string_view argument = "") {
    range.status = refuse_with_usage(program, usage, message, argument);
    return range;
  };
  if (operands.empty()) {
    return range;
  }
  if (operands.size() != 2) {
    return refuse("expected no arguments or two, FIRST and LAST");
  }
  const std::optional<std::uint64_t> low = parse_whole_number(operands[0]);
  const std::optional<std::uint64_t> high = parse_whole_number(operands[1]);
  if (!low) {
    return refuse("FIRST is not a whole number: ", operands[0]);
  }
  if (!high) {
    return refuse("LAST is not a whole number: ", operands[1]);
  }
  if (*high > largest) {
    return refuse("LAST is above " + std::to_string(largest) + ": ", operands[1]);
  }
  if (*low > *high) {
    return refuse("FIRST is above LAST");
  }
  range.first = *low;
  range.last = *high;
  return range;
}
