// The tools that answer one n a line: reading each line as a whole number, and the loop that
// answers them until the input ends or the output is lost.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "command_line.h"
#include "hashspread/linear_hash.hpp"
#include "output.h"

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
      // Compared before it is made, so that a bound of 2^64 - 1 cannot wrap; past the bound,
      // the digits are only consumed.
      const auto digit = static_cast<std::uint64_t>(c - '0');
      valid = digit <= largest && value <= (largest - digit) / 10;
      if (valid) {
        value = value * 10 + digit;
      }
    }
  }
  return valid && has_digit ? std::optional<std::uint64_t>(value) : std::nullopt;
}

// Reads one whole number n from 0 to `largest` a line from standard input and hands each to
// `answer`, which prints its answer: status 0 at the end of input once everything was written, 2
// at a line that is no such number (nothing is printed for it or after it), 1 where standard
// input cannot be read or standard output written, at the first write that fails.
template <typename answer_type>
int answer_each_line(const char* program, std::uint64_t largest, const answer_type& answer) {
  for (std::uint64_t line = 1;; ++line) {
    bool ended = false;
    const std::optional<std::uint64_t> n = read_line_number(stdin, largest, ended);
    if (std::ferror(stdin) != 0) {
      static_cast<void>(std::fprintf(stderr, "%s: cannot read standard input\n", program));
      return 1;
    }
    if (ended) {
      return status_after_output(program, 0);
    }
    if (!n) {
      static_cast<void>(
          std::fprintf(stderr, "%s: line %" PRIu64 " is not a whole number from 0 to %" PRIu64 "\n",
                       program, line, largest));
      return status_after_output(program, 2);
    }
    answer(*n);
    if (output_lost()) {
      return status_after_output(program, 1);
    }
  }
}

// The whole of a command that answers each line for the hash its options name and takes no
// operands: `answer(hash, n)` prints one n's answer.
template <typename answer_type>
int answer_lines_for_hash(int argc, char** argv, const char* program, const char* usage,
                          const answer_type& answer) {
  const command_line line = read_command_line(argc, argv, program, usage);
  if (line.status) {
    return *line.status;
  }
  if (!line.operands.empty()) {
    return refuse_with_usage(program, usage, "expected no arguments, but got ", line.operands[0]);
  }
  return answer_each_line(program, hashspread::most_draws(line.hash),
                          [&](std::uint64_t n) { answer(line.hash, n); });
}
