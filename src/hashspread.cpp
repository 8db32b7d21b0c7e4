// hashspread: asks for a count n, hashes the whole numbers 0 … n−1 with one fixed linear
// hash, and reports how many values land in each of ten buckets, and their shares.
#include "hashspread.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

constexpr std::uint64_t multiplier = 52223;
constexpr std::uint64_t addend = 94399;
constexpr std::uint64_t value_range = std::uint64_t{1} << 32;  // values are reduced modulo 2^32
constexpr std::uint64_t max_draws = std::uint64_t{1} << 31;    // indices 0 … 2^31 − 1

// Draw i has the value multiplier·i + addend − wraps(i)·2^32, where wraps(i) counts how often
// the 32-bit value has overflowed so far. Modulo 10, multiplier·i repeats with i mod 10 and
// wraps·2^32 repeats with wraps mod 5 (2^32 ≡ 6), so those two residues fix the bucket.
constexpr std::uint64_t index_period = bucket_count;
constexpr std::uint64_t wrap_period = 5;
static_assert(multiplier * index_period % bucket_count == 0);
static_assert(value_range % bucket_count * wrap_period % bucket_count == 0);

// The bucket of every draw whose index is ≡ residue (mod 10) and whose wraps are ≡ wraps (mod 5).
std::uint64_t bucket_of(std::uint64_t residue, std::uint64_t wraps) {
  const std::uint64_t wrap_shift = bucket_count - value_range % bucket_count;  // −2^32 mod 10
  return (multiplier * residue + addend + wrap_shift * wraps) % bucket_count;
}

// Of the draws i = residue + 10·t for t < terms, Σ ⌊(w + shift) / 5⌋, where draw i has wrapped
// w = ⌊(multiplier·i + addend) / 2^32⌋ times. Since ⌊(w + shift) / 5⌋ =
// ⌊(multiplier·i + addend + shift·2^32) / 5·2^32⌋, that is one floor_sum.
std::uint64_t fifths(std::uint64_t residue, std::uint64_t terms, std::uint64_t shift) {
  return floor_sum(terms, wrap_period * value_range, multiplier * index_period,
                   multiplier * residue + addend + shift * value_range);
}

}  // namespace

// Σ ⌊(step·t + offset) / divisor⌋ over t = 0 … terms−1, by the Euclid-like reduction that
// swaps the roles of step and divisor each round. For the arguments tally passes (terms < 2^28,
// step < 2^20, divisor and offset < 2^36) no intermediate value passes 2^48.
std::uint64_t floor_sum(std::uint64_t terms, std::uint64_t divisor, std::uint64_t step,
                        std::uint64_t offset) {
  std::uint64_t sum = 0;
  for (;;) {
    if (step >= divisor) {
      sum += terms * (terms - 1) / 2 * (step / divisor);
      step %= divisor;
    }
    if (offset >= divisor) {
      sum += terms * (offset / divisor);
      offset %= divisor;
    }
    const std::uint64_t last = step * terms + offset;
    if (last < divisor) {
      return sum;
    }
    terms = last / divisor;
    offset = last % divisor;
    std::swap(step, divisor);
  }
}

// Whole numbers from 0 up to this have at most six digits, which the general form writes in
// full, as the integer form does at a fraction of the cost. Most counts are such numbers.
constexpr double six_digit_limit = 1e6;

namespace {

// One whole line, flushed at once, so that a pipe sees it before the program goes on.
bool write_line(std::FILE* out, const char* text, std::size_t size) {
  return std::fwrite(text, 1, size, out) == size && std::fflush(out) == 0;
}

// A NaN as the platform's own number formatting spells it, which is what its streams write too:
// -nan or nan by the sign on glibc, nan on Windows. std::to_chars spells it its own way on some
// standard libraries (libc++ writes -nan(ind)).
bool write_nan_line(std::FILE* out, double value) {
  std::array<char, 16> line{};
  const int length = std::snprintf(line.data(), line.size(), "%g\n", value);
  return length > 0 && static_cast<std::size_t>(length) < line.size() &&
         write_line(out, line.data(), static_cast<std::size_t>(length));
}

}  // namespace

bool write_number_line(std::FILE* out, double value) {
  // The longest text is 13 characters, such as -4.94066e-324; one more for the line end.
  std::array<char, 16> line{};
  char* const first = line.data();
  char* const last = line.data() + line.size() - 1;
  if (std::isnan(value)) {
    return write_nan_line(out, value);
  }
  const bool six_digit_whole = value >= 0 && value < six_digit_limit && !std::signbit(value) &&
                               static_cast<double>(static_cast<std::uint32_t>(value)) == value;
  const std::to_chars_result written =
      six_digit_whole ? std::to_chars(first, last, static_cast<std::uint32_t>(value))
                      : std::to_chars(first, last, value, std::chars_format::general, 6);
  if (written.ec != std::errc{}) {
    return false;
  }
  *written.ptr = '\n';
  const auto length = static_cast<std::size_t>(written.ptr + 1 - line.data());
  return write_line(out, line.data(), length);
}

std::uint64_t draws_for(double n) {
  if (!(n > 0)) {  // also NaN
    return 0;
  }
  if (n >= static_cast<double>(max_draws)) {
    return max_draws;
  }
  return static_cast<std::uint64_t>(std::ceil(n));
}

bucket_counts tally(std::uint64_t draws) {
  bucket_counts counts{};
  for (std::uint64_t residue = 0; residue < index_period; ++residue) {
    // How many of the indices 0 … draws−1 are ≡ residue (mod 10).
    const std::uint64_t terms = (draws + index_period - 1 - residue) / index_period;
    // ⌊(w + 5 − wraps) / 5⌋ − ⌊(w + 4 − wraps) / 5⌋ is 1 exactly when w ≡ wraps (mod 5), so the
    // draws with wraps ≡ 5 − shift are fifths(shift) − fifths(shift − 1). Shift 5 adds exactly
    // one per term to shift 0, which leaves five floor sums per residue.
    const std::uint64_t first = fifths(residue, terms, 0);
    std::uint64_t below = first;
    for (std::uint64_t shift = 1; shift <= wrap_period; ++shift) {
      const std::uint64_t above =
          shift < wrap_period ? fifths(residue, terms, shift) : first + terms;
      counts[bucket_of(residue, wrap_period - shift)] += static_cast<double>(above - below);
      below = above;
    }
  }
  return counts;
}

bool write_report(const bucket_counts& counts, std::FILE* out) {
  double total = 0;
  for (const double count : counts) {
    total += count;
    if (!write_number_line(out, count)) {
      return false;
    }
  }
  for (const double count : counts) {
    if (!write_number_line(out, count / total)) {  // 0 / 0 is NaN when nothing was drawn
      return false;
    }
  }
  return true;
}

void line_hash(double n) {
  // A failed write stays in stdout's error indicator, where main looks for it.
  static_cast<void>(write_report(tally(draws_for(n)), stdout));
}

#ifndef HASHSPREAD_NO_MAIN
// The prompt loop. Left out where the tests and benchmarks link the tally and report alone.
namespace {

enum class read_status : std::uint8_t { number, not_a_number, end_of_input, read_error };

struct read_result {
  read_status status;
  std::int32_t value;
};

// White space as the C locale has it.
bool is_white_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int skip_white_space(std::FILE* in) {
  int c = std::getc(in);
  while (is_white_space(c)) {
    c = std::getc(in);
  }
  return c;
}

// Consumes the rest of a word one character at a time, so its length costs no memory.
// Returns the white space or EOF that ends it.
int drop_word(std::FILE* in, int c) {
  while (c != EOF && !is_white_space(c)) {
    c = std::getc(in);
  }
  return c;
}

// Reads one signed 32-bit decimal number after white space. A word that does not start with
// one, or whose digits leave the range, is dropped up to the next white space, so that the
// next read starts afresh. The character that ends a number stays in the input.
read_result read_number(std::FILE* in) {
  int c = skip_white_space(in);
  if (c == EOF) {
    return {std::ferror(in) != 0 ? read_status::read_error : read_status::end_of_input, 0};
  }
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    c = std::getc(in);
  }
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  bool has_digit = false;
  bool in_range = true;
  for (; is_digit(c); c = std::getc(in)) {
    has_digit = true;
    // Past the limit digits are only consumed, so a run of any length fits.
    if (in_range) {
      magnitude = magnitude * 10 + (c - '0');
      in_range = magnitude <= limit;
    }
  }
  const bool valid = has_digit && in_range;
  if (!valid) {
    c = drop_word(in, c);
  }
  if (c == EOF) {
    if (std::ferror(in) != 0) {
      return {read_status::read_error, 0};
    }
  } else {
    // One character of push-back is always available, and this one was just read.
    static_cast<void>(std::ungetc(c, in));
  }
  if (!valid) {
    return {read_status::not_a_number, 0};
  }
  return {read_status::number, static_cast<std::int32_t>(negative ? -magnitude : magnitude)};
}

// Flushed at once, so a person sees it before the program waits for input.
bool write_prompt(std::FILE* out) {
  constexpr std::string_view prompt_line = "please input n:\n";
  return write_line(out, prompt_line.data(), prompt_line.size());
}

}  // namespace

int main() {
  for (;;) {
    if (!write_prompt(stdout)) {
      return EXIT_FAILURE;
    }
    const read_result read = read_number(stdin);
    switch (read.status) {
      case read_status::end_of_input:
        return EXIT_SUCCESS;
      case read_status::read_error:
        return EXIT_FAILURE;
      case read_status::not_a_number:
        continue;
      case read_status::number:
        break;
    }
    line_hash(static_cast<double>(read.value));
    // Nobody reads the answers any more: stop before taking more input.
    if (std::ferror(stdout) != 0) {
      return EXIT_FAILURE;
    }
  }
}
#endif
