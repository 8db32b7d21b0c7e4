// What the tools read from their command line: the hash options (--multiplier, --addend,
// --buckets or --top-bits, --word), --worst for the tools that take it, --help and --version, by
// getopt_long, and the whole-number operands after them; each refusal with a message that names
// what it refuses, and the usage.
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
#include <utility>
#include <vector>

#include "output.h"
#include "program_hash.h"

#ifndef HASHSPREAD_VERSION
#error "HASHSPREAD_VERSION names the version --version prints"
#endif

// A whole decimal number and nothing else, and whether it is beyond 64 bits (then `value` is
// 2^64 - 1): nullopt for anything that is not one.
struct whole_number {
  std::uint64_t value = 0;
  bool beyond_64_bits = false;

  // Whether the number, as written, is from `smallest` to `largest`.
  bool within(std::uint64_t smallest, std::uint64_t largest) const {
    return !beyond_64_bits && value >= smallest && value <= largest;
  }
};
inline std::optional<whole_number> read_whole_number(std::string_view text) {
  whole_number number;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number.value);
  if (error == std::errc::invalid_argument || end != text.data() + text.size()) {
    return std::nullopt;
  }
  if (error == std::errc::result_out_of_range) {
    number = {.value = std::numeric_limits<std::uint64_t>::max(), .beyond_64_bits = true};
  }
  return number;
}

// The same number, saturated: callers that bound it below 2^64 - 1 refuse one beyond 64 bits as
// too large, like any other.
inline std::optional<std::uint64_t> parse_whole_number(std::string_view text) {
  const std::optional<whole_number> number = read_whole_number(text);
  return number ? std::optional<std::uint64_t>(number->value) : std::nullopt;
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
  bool chosen = false;  // any of the hash options given, --word and --top-bits among them
  bool worst = false;   // --worst given: the worst spread up to n, not what is at n
  std::span<char* const> operands{};
  std::optional<int> status{};
};

namespace command_line_detail {

constexpr int multiplier_option = 'A';
constexpr int addend_option = 'C';
constexpr int buckets_option = 'B';
constexpr int word_option = 'W';
constexpr int top_bits_option = 'K';
constexpr int help_option = 'h';
constexpr int version_option = 'V';
constexpr int worst_option = 'w';

// Which tools have an option: all of them, those that take a hash, those that take --worst, or
// those that take both (the prefixes that --word and --worst share).
enum class option_group : std::uint8_t { general, hash, worst, word_beside_worst };
struct grouped_option {
  option entry{};
  option_group group = option_group::general;
};

// Every long option of the tools, each named by its first letter alone but --word and --worst.
// --w, --wo and --wor name --word, as they did before --worst came: spelled out beside --worst,
// as getopt_long takes an exact name over a prefix of several, so that a call that worked
// before still means what it meant.
inline constexpr std::array<grouped_option, 11> all_options = {{
    {{"multiplier", required_argument, nullptr, multiplier_option}, option_group::hash},
    {{"addend", required_argument, nullptr, addend_option}, option_group::hash},
    {{"buckets", required_argument, nullptr, buckets_option}, option_group::hash},
    {{"word", required_argument, nullptr, word_option}, option_group::hash},
    {{"top-bits", required_argument, nullptr, top_bits_option}, option_group::hash},
    {{"worst", no_argument, nullptr, worst_option}, option_group::worst},
    {{"w", required_argument, nullptr, word_option}, option_group::word_beside_worst},
    {{"wo", required_argument, nullptr, word_option}, option_group::word_beside_worst},
    {{"wor", required_argument, nullptr, word_option}, option_group::word_beside_worst},
    {{"help", no_argument, nullptr, help_option}, option_group::general},
    {{"version", no_argument, nullptr, version_option}, option_group::general},
}};

// A tool's table for getopt_long, ended by the empty entry it looks for.
inline std::vector<option> options_table(bool takes_hash, bool takes_worst) {
  std::vector<option> table;
  for (const grouped_option& each : all_options) {
    const bool taken = each.group == option_group::general ||
                       (each.group == option_group::hash && takes_hash) ||
                       (each.group == option_group::worst && takes_worst) ||
                       (each.group == option_group::word_beside_worst && takes_hash && takes_worst);
    if (taken) {
      table.push_back(each.entry);
    }
  }
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

inline std::string option_name(int value) {
  for (const grouped_option& each : all_options) {
    if (each.entry.val == value) {
      return std::string("--") + each.entry.name;
    }
  }
  return std::string("-") + static_cast<char>(value);
}

// Why getopt_long refused a long option (it says only that it did, and the C libraries say it
// in other ways): unknown, ambiguous, given a value it takes none of, or without its value.
inline std::string long_option_refusal(std::string_view argument, const option* table) {
  const std::size_t equals = argument.find('=');
  const std::string_view written = argument.substr(2, equals - 2);
  // As getopt_long reads it: a name written whole is that option, whatever it starts; a prefix
  // is ambiguous where the options it starts differ (--w, --wo and --wor all mean --word).
  const option* match = nullptr;
  bool ambiguous = false;
  for (const option* each = table; each->name != nullptr; ++each) {
    const std::string_view name(each->name);
    if (name == written) {
      match = each;
      ambiguous = false;
      break;
    }
    if (name.starts_with(written)) {
      ambiguous = ambiguous || (match != nullptr && match->val != each->val);
      match = match != nullptr ? match : each;
    }
  }
  if (ambiguous) {
    return "ambiguous option: " + std::string(argument);
  }
  if (match == nullptr) {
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

// The largest multiplier or addend of a word, and its refusal.
inline std::uint64_t largest_value(unsigned word) {
  return word == 64 ? std::numeric_limits<std::uint64_t>::max() : hashspread::period - 1;
}
inline std::string value_refusal(const std::string& name, unsigned word) {
  return name + (word == 64 ? " is not from 0 to 18446744073709551615: "
                            : " is not from 0 to 4294967295: ");
}

}  // namespace command_line_detail

// The options a tool takes beside --help and --version: the hash options, and --worst.
struct options_taken {
  bool hash = true;
  bool worst = false;
};

// Options come first, and the first argument that is none ends them, as POSIX has it; a long
// option may be abbreviated to any prefix that names it alone (--mult), as getopt_long takes it.
// -h, --help and --version stand alone. `taken`: the options the tool has; any other is unknown
// to it. Of several refusals, the first in the order of the arguments is told.
inline command_line read_command_line(int argc, char** argv, const char* program, const char* usage,
                                      options_taken taken) {
  namespace detail = command_line_detail;
  command_line line;
  const std::vector<option> options = detail::options_table(taken.hash, taken.worst);
  const option* const table = options.data();
  // The range of a multiplier or an addend is that of the word, which may come after it: each is
  // kept with where it stood and judged once every option is read.
  struct value_given {
    int option = 0;
    std::string name{};
    std::string text{};
    whole_number number{};
    int position = 0;
  };
  std::vector<value_given> values;
  std::optional<std::string> refusal;  // the first refusal that does not hang on the word
  int refusal_position = 0;
  int position = 0;
  const auto refuse = [&](std::string message) {
    if (!refusal) {
      refusal = std::move(message);
      refusal_position = position;
    }
  };
  std::string seen;  // the options read, each once
  unsigned word = 32;
  std::optional<unsigned> top_bits;
  std::optional<std::uint64_t> buckets;
  opterr = 0;  // the tool's own message, with its usage
  optind = 1;
  // getopt_long keeps its place in globals: the tools read their options before any thread.
  for (;; ++position) {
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
      if (position != 0 || argc != 2 || optind != 2) {
        refuse(detail::option_name(chosen) + " stands alone, without other arguments");
        continue;
      }
      line.status =
          chosen == detail::help_option ? print_usage(program, usage) : print_version(program);
      return line;
    }
    if (chosen == ':' || chosen == '?') {
      refuse(argument.starts_with("--")
                 ? detail::long_option_refusal(argument, table)
                 : "unknown option: -" + std::string(1, static_cast<char>(optopt)));
      continue;
    }
    const std::string name = detail::option_name(chosen);
    if (seen.find(static_cast<char>(chosen)) != std::string::npos) {
      refuse("an option given twice: " + name);
      continue;
    }
    seen += static_cast<char>(chosen);
    if (chosen == detail::worst_option) {
      line.worst = true;  // what is asked of the hash, not a choice of hash
      continue;
    }
    line.chosen = true;
    const std::optional<whole_number> value = read_whole_number(optarg);
    if (chosen == detail::word_option) {
      if (value && value->within(64, 64)) {
        word = 64;
      } else if (!value || !value->within(32, 32)) {
        refuse(name + " is not 32 or 64: " + optarg);
      }
      continue;
    }
    if (!value) {
      refuse(name + " is not a whole number: " + optarg);
      continue;
    }
    if (chosen == detail::multiplier_option || chosen == detail::addend_option) {
      values.push_back({chosen, name, optarg, *value, position});
      continue;
    }
    if (buckets || top_bits) {
      refuse("--buckets and --top-bits exclude each other");
      continue;
    }
    if (chosen == detail::buckets_option) {
      if (!value->within(1, hashspread::most_buckets)) {
        refuse(name + " is not from 1 to 65536: " + optarg);
      }
      buckets = value->value;
    } else {
      if (!value->within(0, hashspread::most_top_bits)) {
        refuse(name + " is not from 0 to 16: " + optarg);
      }
      top_bits = static_cast<unsigned>(value->value);
    }
  }
  for (const value_given& each : values) {
    if (!each.number.within(0, detail::largest_value(word)) &&
        (!refusal || each.position < refusal_position)) {
      refusal = detail::value_refusal(each.name, word) + each.text;
      refusal_position = each.position;
    }
  }
  if (refusal) {
    line.status = refuse_with_usage(program, usage, *refusal);
    return line;
  }
  line.hash.word = word;
  for (const value_given& each : values) {
    (each.option == detail::multiplier_option ? line.hash.multiplier : line.hash.addend) =
        each.number.value;
  }
  if (top_bits) {
    line.hash = hashspread::top_bits_hash(line.hash.multiplier, line.hash.addend, *top_bits, word);
  } else if (buckets) {
    line.hash.buckets = *buckets;
  }
  line.operands = std::span<char* const>(argv + optind, argv + argc);
  return line;
}

// `takes_hash`: whether the tool has the hash options; none has --worst.
inline command_line read_command_line(int argc, char** argv, const char* program, const char* usage,
                                      bool takes_hash = true) {
  return read_command_line(argc, argv, program, usage, options_taken{.hash = takes_hash});
}

// The range that the operands [FIRST LAST] ask for, 0 … `default_last` without them; or the
// status 2 once operands it cannot use were refused with a message and the usage.
struct range_arguments {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::optional<int> status{};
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
  const std::optional<whole_number> low = read_whole_number(operands[0]);
  const std::optional<whole_number> high = read_whole_number(operands[1]);
  if (!low) {
    return refuse("FIRST is not a whole number: ", operands[0]);
  }
  if (!high) {
    return refuse("LAST is not a whole number: ", operands[1]);
  }
  if (!high->within(0, largest)) {
    return refuse("LAST is above " + std::to_string(largest) + ": ", operands[1]);
  }
  // LAST is at most 2^64 - 1 here, so a FIRST beyond 64 bits is above it too.
  if (low->beyond_64_bits || low->value > high->value) {
    return refuse("FIRST is above LAST");
  }
  range.first = low->value;
  range.last = high->value;
  return range;
}
