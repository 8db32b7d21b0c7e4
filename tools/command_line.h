// What the tools read from their command line: the hash options (--multiplier, --addend, one
// map of --buckets, --top-bits, --range and --window, --modulus, --word), --worst for the tools
// that take it, --help and --version, by getopt_long, and the whole-number operands after them;
// each refusal with a message that names what it refuses, and the usage.
#pragma once

#include <getopt.h>

#include <algorithm>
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
#include <tuple>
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
constexpr int range_option = 'R';
constexpr int window_option = 'S';
constexpr int modulus_option = 'P';

// Which tools have an option: all of them, those that take a hash, or those that take --worst.
enum class option_group : std::uint8_t { general, hash, worst };
struct grouped_option {
  option entry{};
  option_group group = option_group::general;
};

// Every long option of the tools, each named by its first letter alone but --word, --worst,
// --window, --multiplier and --modulus. getopt_long takes an exact name over a prefix of several,
// so the short names that meant one option before another came are spelled out, and a call that
// worked before still means what it meant: --w, --wo and --wor are --word beside --worst and
// --window (--wi is a window), --m is --multiplier beside --modulus (--mo is a modulus).
inline constexpr std::array<grouped_option, 15> all_options = {{
    {{"multiplier", required_argument, nullptr, multiplier_option}, option_group::hash},
    {{"addend", required_argument, nullptr, addend_option}, option_group::hash},
    {{"buckets", required_argument, nullptr, buckets_option}, option_group::hash},
    {{"word", required_argument, nullptr, word_option}, option_group::hash},
    {{"top-bits", required_argument, nullptr, top_bits_option}, option_group::hash},
    {{"range", required_argument, nullptr, range_option}, option_group::hash},
    {{"window", required_argument, nullptr, window_option}, option_group::hash},
    {{"modulus", required_argument, nullptr, modulus_option}, option_group::hash},
    {{"worst", no_argument, nullptr, worst_option}, option_group::worst},
    {{"w", required_argument, nullptr, word_option}, option_group::hash},
    {{"wo", required_argument, nullptr, word_option}, option_group::hash},
    {{"wor", required_argument, nullptr, word_option}, option_group::hash},
    {{"m", required_argument, nullptr, multiplier_option}, option_group::hash},
    {{"help", no_argument, nullptr, help_option}, option_group::general},
    {{"version", no_argument, nullptr, version_option}, option_group::general},
}};

// A tool's table for getopt_long, ended by the empty entry it looks for.
inline std::vector<option> options_table(bool takes_hash, bool takes_worst) {
  std::vector<option> table;
  for (const grouped_option& each : all_options) {
    const bool taken = each.group == option_group::general ||
                       (each.group == option_group::hash && takes_hash) ||
                       (each.group == option_group::worst && takes_worst);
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

// The options that each choose how a value is put in its bucket, of which one is given at most:
// in this order in the message that refuses two of them.
inline constexpr std::array<int, 4> map_options = {buckets_option, top_bits_option, range_option,
                                                   window_option};
inline std::string maps_exclusion(int one, int other) {
  const auto rank = [](int map) {
    return std::find(map_options.begin(), map_options.end(), map) - map_options.begin();
  };
  if (rank(other) < rank(one)) {
    std::swap(one, other);
  }
  return option_name(one) + " and " + option_name(other) + " exclude each other";
}

// The top bits and a window take bits of h mod 2^W, which a modulus P below 2^W does not keep.
inline std::string modulus_exclusion(int map) {
  return option_name(map) + " and --modulus exclude each other: P is not 2^W";
}

// --window's S:K, two whole numbers apart by a colon; nullopt for anything else.
struct window_given {
  whole_number shift{};
  whole_number bits{};
  std::string text{};
  int position = 0;
};
inline std::optional<window_given> read_window(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<whole_number> shift = read_whole_number(text.substr(0, colon));
  const std::optional<whole_number> bits = read_whole_number(text.substr(colon + 1));
  if (!shift || !bits) {
    return std::nullopt;
  }
  return window_given{.shift = *shift, .bits = *bits, .text = std::string(text), .position = 0};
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
  // The range of a multiplier, an addend, a modulus and a window is that of the word, which may
  // come after them (and a multiplier's and an addend's that of the modulus): each is kept with
  // where it stood and judged once every option is read.
  struct value_given {
    int option = 0;
    std::string name{};
    std::string text{};
    whole_number number{};
    int position = 0;
  };
  std::vector<value_given> values;
  std::optional<value_given> modulus;
  std::optional<detail::window_given> window;
  std::optional<std::string> refusal;  // the first refusal in the order of the arguments
  int refusal_position = 0;
  int position = 0;
  const auto refuse_at = [&](int at, std::string message) {
    if (!refusal || at < refusal_position) {
      refusal = std::move(message);
      refusal_position = at;
    }
  };
  const auto refuse = [&](std::string message) { refuse_at(position, std::move(message)); };
  std::string seen;  // the options read, each once
  unsigned word = 32;
  std::optional<int> map;  // the first of the map options given
  std::optional<unsigned> top_bits;
  std::optional<std::uint64_t> buckets;
  std::optional<std::uint64_t> range_buckets;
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
    std::optional<detail::window_given> window_read;
    if (chosen == detail::window_option) {
      window_read = detail::read_window(optarg);
      if (!window_read) {
        refuse(name + " is not S:K, two whole numbers apart by a colon: " + optarg);
        continue;
      }
    } else if (!value) {
      refuse(name + " is not a whole number: " + optarg);
      continue;
    }
    if (chosen == detail::multiplier_option || chosen == detail::addend_option) {
      values.push_back({chosen, name, optarg, *value, position});
      continue;
    }
    if (chosen == detail::modulus_option) {
      modulus = value_given{chosen, name, optarg, *value, position};
      if (top_bits || window) {
        refuse(detail::modulus_exclusion(*map));
      }
      continue;
    }
    if (map) {
      refuse(detail::maps_exclusion(*map, chosen));
      continue;
    }
    map = chosen;
    if (modulus && (chosen == detail::top_bits_option || chosen == detail::window_option)) {
      refuse(detail::modulus_exclusion(chosen));
      continue;
    }
    if (chosen == detail::buckets_option || chosen == detail::range_option) {
      if (!value->within(1, hashspread::most_buckets)) {
        refuse(name + " is not from 1 to 65536: " + optarg);
      }
      (chosen == detail::buckets_option ? buckets : range_buckets) = value->value;
    } else if (chosen == detail::top_bits_option) {
      if (!value->within(0, hashspread::most_top_bits)) {
        refuse(name + " is not from 0 to 16: " + optarg);
      }
      top_bits = static_cast<unsigned>(value->value);
    } else {
      if (!window_read->bits.within(0, hashspread::most_top_bits)) {
        refuse(name + " is not S:K with K from 0 to 16: " + optarg);
      }
      window = std::move(window_read);
      window->position = position;
    }
  }
  // What hangs on the word, and on the modulus: each judged where it stood.
  const std::uint64_t largest = detail::largest_value(word);
  std::uint64_t modulus_value = 0;  // 2^W
  if (modulus) {
    if (modulus->number.within(2, largest)) {
      modulus_value = modulus->number.value;
    } else {
      refuse_at(modulus->position,
                "--modulus is not from 2 to " + std::to_string(largest) + ": " + modulus->text);
    }
  }
  for (const value_given& each : values) {
    if (!each.number.within(0, largest)) {
      refuse_at(each.position, detail::value_refusal(each.name, word) + each.text);
    } else if (modulus_value != 0 && each.number.value >= modulus_value) {
      refuse_at(each.position, each.name + " is not from 0 to " +
                                   std::to_string(modulus_value - 1) + ", below --modulus " +
                                   modulus->text + ": " + each.text);
    }
  }
  // A multiplier or an addend not given is the program's, which a small modulus is not above.
  for (const auto& [given_option, given_name, default_value] :
       {std::tuple{detail::multiplier_option, "multiplier", program_hash.multiplier},
        std::tuple{detail::addend_option, "addend", program_hash.addend}}) {
    if (modulus_value != 0 && seen.find(static_cast<char>(given_option)) == std::string::npos &&
        default_value >= modulus_value) {
      refuse_at(modulus->position, std::string("--modulus is not above the default ") + given_name +
                                       ", " + std::to_string(default_value) + ": " + modulus->text);
    }
  }
  if (window && window->bits.within(0, hashspread::most_top_bits) &&
      !window->shift.within(0, word - window->bits.value)) {
    refuse_at(window->position, "--window is not S:K with S + K at most " + std::to_string(word) +
                                    ": " + window->text);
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
  const std::uint64_t multiplier = line.hash.multiplier;
  const std::uint64_t addend = line.hash.addend;
  if (top_bits) {
    line.hash = hashspread::top_bits_hash(multiplier, addend, *top_bits, word);
  } else if (window) {
    line.hash =
        hashspread::window_hash(multiplier, addend, static_cast<unsigned>(window->shift.value),
                                static_cast<unsigned>(window->bits.value), word);
  } else if (range_buckets) {
    line.hash = hashspread::range_hash(multiplier, addend, *range_buckets, word, modulus_value);
  } else {
    line.hash.buckets = buckets.value_or(line.hash.buckets);
    line.hash.modulus = modulus_value;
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
