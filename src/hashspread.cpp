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

constexpr std::uint64_t multiplier = hash_multiplier;
constexpr std::uint64_t addend = hash_addend;
constexpr std::uint64_t value_range = std::uint64_t{1} << 32;  // values are reduced modulo 2^32
constexpr std::uint64_t max_draws = std::uint64_t{1} << 31;    // indices 0 … 2^31 − 1
constexpr std::uint64_t ten = bucket_count;

// Draw i, once its value has wrapped w times, is multiplier·i + addend − w·2^32, so its bucket
// is (3i + 9 + 4w) mod 10: the residues of the multiplier, the addend and −2^32.
constexpr std::uint64_t draw_step = multiplier % ten;
constexpr std::uint64_t first_bucket = addend % ten;
constexpr std::uint64_t wrap_step = (ten - value_range % ten) % ten;

// 3 is invertible modulo 10 (3·7 ≡ 1), so within one run of draws between two wraps each bucket
// takes the draws of one residue of i modulo 10. The search stops at 10, which no inverse
// reaches, so that a multiplier with no inverse fails the assertion below, with its message.
constexpr std::uint64_t inverse_of_draw_step() {
  std::uint64_t inverse = 1;
  while (inverse < ten && draw_step * inverse % ten != 1) {
    ++inverse;
  }
  return inverse;
}
constexpr std::uint64_t draw_step_inverse = inverse_of_draw_step();
static_assert(draw_step_inverse < ten, "the multiplier must be prime to the number of buckets");

// In run k (the draws that have wrapped k times) bucket b takes the draws i ≡ residue(b) +
// drift·k (mod 10): 7·(b − 9 − 4k) ≡ 7b + 7 + 2k.
constexpr std::uint64_t drift = (ten - draw_step_inverse * wrap_step % ten) % ten;
constexpr std::uint64_t residue_in_first_run(std::uint64_t bucket) {
  return draw_step_inverse * (bucket + ten - first_bucket) % ten;
}

// The value steps by less than 2^32, so it wraps at most once a draw and every run up to the
// last holds draws; every run after the first starts beyond draw `drift`.
static_assert(multiplier < value_range && addend < value_range);
static_assert((value_range - addend) / multiplier >= drift);

// Run k ≥ 1 starts at s_k = ⌈(k·2^32 − addend) / multiplier⌉. What the tally needs of the
// starts is how many of s_1 − 2, s_2 − 4, …, s_K − 2K are ≡ e (mod 10), for each e. With
// t = k − 1, s_k − 2k + j = ⌊(run_step·t + run_offset + j·multiplier) / multiplier⌋, so
// the count for e is G(10 − e) − G(9 − e), where G(j) is the floor sum
// Σ ⌊(run_step·t + run_offset + j·multiplier) / (10·multiplier)⌋ over t < K.
constexpr std::uint64_t run_step = value_range - drift * multiplier;
constexpr std::uint64_t run_offset = run_step + multiplier - 1 - addend;
constexpr std::uint64_t run_divisor = ten * multiplier;

// One round of the reduction that takes a floor sum Σ ⌊(step·t + offset) / divisor⌋ to one whose
// step is the divisor and whose divisor is step mod divisor: Euclid's algorithm on step and
// divisor. These depend on the constants alone, so every round is known before any n.
struct euclid_round {
  std::uint64_t quotient;   // step / divisor
  std::uint64_t remainder;  // step mod divisor, the next round's divisor
  std::uint64_t divisor;
};

constexpr std::size_t euclid_length(std::uint64_t step, std::uint64_t divisor) {
  std::size_t rounds = 0;
  for (; divisor != 0; ++rounds) {
    step = std::exchange(divisor, step % divisor);
  }
  return rounds;
}

constexpr std::size_t run_rounds = euclid_length(run_step, run_divisor);

constexpr std::array<euclid_round, run_rounds> run_chain() {
  std::array<euclid_round, run_rounds> chain{};
  std::uint64_t step = run_step;
  std::uint64_t divisor = run_divisor;
  for (euclid_round& round : chain) {
    round = {step / divisor, step % divisor, divisor};
    step = std::exchange(divisor, step % divisor);
  }
  return chain;
}

// The ten floor sums G(0) … G(9), which share their terms, step and divisor, side by side.
struct run_sums {
  std::array<std::uint64_t, bucket_count> terms;
  std::array<std::uint64_t, bucket_count> offsets;
  std::array<std::uint64_t, bucket_count> sums;
};

// Σ_{t<n} ⌊(step·t + offset) / divisor⌋ gains ⌊step / divisor⌋·n(n−1)/2 + ⌊offset / divisor⌋·n
// and leaves the same sum of the remainders, which equals Σ_{u<n'} ⌊(divisor·u + offset') /
// remainder⌋ with n' and offset' the quotient and remainder of (remainder·n + offset) by the
// divisor: a sum whose step and divisor are this round's divisor and remainder.
template <std::size_t index>
void reduce(run_sums& lanes) {
  constexpr euclid_round round = run_chain()[index];
  for (std::size_t lane = 0; lane < bucket_count; ++lane) {
    const std::uint64_t n = lanes.terms[lane];
    const std::uint64_t offset = lanes.offsets[lane];
    lanes.sums[lane] += n * (n - 1) / 2 * round.quotient + n * (offset / round.divisor);
    const std::uint64_t last = round.remainder * n + offset % round.divisor;
    lanes.terms[lane] = last / round.divisor;
    lanes.offsets[lane] = last % round.divisor;
  }
}

// The last round's remainder is 0, which leaves no terms: the sums are whole.
template <std::size_t... index>
void reduce_all(run_sums& lanes, std::index_sequence<index...> /*rounds*/) {
  (reduce<index>(lanes), ...);
}

// For each e, how many of the runs 1 … runs start at an s_k with s_k − 2k ≡ e (mod 10). The
// count for e = 0 is G(10) − G(9), and G(10) = G(0) + runs: adding 10·multiplier to the
// numerator adds 1 to each of the runs terms.
std::array<std::uint64_t, bucket_count> starts_by_residue(std::uint64_t runs) {
  run_sums lanes{};
  for (std::uint64_t j = 0; j < bucket_count; ++j) {
    lanes.terms[j] = runs;
    lanes.offsets[j] = run_offset + j * multiplier;
  }
  reduce_all(lanes, std::make_index_sequence<run_rounds>{});
  std::array<std::uint64_t, bucket_count> starts{};
  for (std::uint64_t e = 0; e < bucket_count; ++e) {
    const std::uint64_t above = e == 0 ? lanes.sums[0] + runs : lanes.sums[ten - e];
    starts[e] = above - lanes.sums[ten - 1 - e];
  }
  return starts;
}

// How many i below x are ≡ residue (mod 10).
std::uint64_t below_with_residue(std::uint64_t x, std::uint64_t residue) {
  return (x + ten - 1 - residue) / ten;
}

// The residue r_k of a bucket steps by 2 from run to run and comes back every 5 runs; as 2
// divides 10, it is 0 or 1 in exactly one class of k modulo 5.
static_assert(ten % drift == 0);
constexpr std::uint64_t drift_period = ten / drift;
constexpr std::uint64_t front_class(std::uint64_t bucket) {
  std::uint64_t k = 0;
  while ((residue_in_first_run(bucket) + drift * k) % ten >= drift) {
    ++k;
  }
  return k;
}

// How many runs k of 1 … runs give the bucket's draws the residue 0 or 1.
std::uint64_t runs_turning_to_front(std::uint64_t bucket, std::uint64_t runs) {
  return (runs + (drift_period - front_class(bucket)) % drift_period) / drift_period;
}

}  // namespace

namespace {

// The general form keeps six significant digits: a whole number of a million or more is rounded
// to its six leading digits, and a tie to the even one, as the stream rounds the exact value.
constexpr std::uint32_t six_digit_limit = 1000000;

// Every count, 0 … 2^31, is written by integer arithmetic, which costs a fraction of the
// floating-point path and gives the same text.
constexpr double whole_limit = static_cast<double>(max_draws);

bool is_count(double value) {
  return value >= 0 && value <= whole_limit && !std::signbit(value) &&
         static_cast<double>(static_cast<std::uint32_t>(value)) == value;
}

// `exponent` as the general form writes it: e, its sign and at least two digits.
char* format_exponent(char* at, std::uint32_t exponent) {
  *at++ = 'e';
  *at++ = '+';
  *at++ = static_cast<char>('0' + exponent / 10);
  *at++ = static_cast<char>('0' + exponent % 10);
  return at;
}

// A whole number in the general form with six significant digits: below a million in full,
// from a million on as d.ddddde+XX, trailing zeros and a bare point dropped. `first` has room
// for 11 characters.
char* format_count(char* first, std::uint32_t value) {
  if (value < six_digit_limit) {
    return std::to_chars(first, first + 10, value).ptr;
  }
  std::uint32_t exponent = 6;  // of the leading digit
  std::uint32_t scale = 10;    // value / scale has six digits
  while (value / scale >= six_digit_limit) {
    scale *= 10;
    ++exponent;
  }
  std::uint32_t digits = value / scale;
  const std::uint32_t rest = value % scale;
  if (rest > scale / 2 || (rest == scale / 2 && digits % 2 == 1)) {
    ++digits;
  }
  if (digits == six_digit_limit) {  // 9999995 is 1e+07
    digits /= 10;
    ++exponent;
  }
  while (digits % 10 == 0) {
    digits /= 10;
  }
  // The digits one place on; then the leading one moves to the front, and the point follows it
  // where more digits do.
  char* end = std::to_chars(first + 1, first + 7, digits).ptr;
  first[0] = first[1];
  if (end - first > 2) {
    first[1] = '.';
  } else {
    end = first + 1;
  }
  return format_exponent(end, exponent);
}

// A NaN as the platform's own number formatting spells it, which is what its streams write too:
// -nan or nan by the sign on glibc, nan on Windows. std::to_chars spells it its own way on some
// standard libraries (libc++ writes -nan(ind)).
std::size_t format_nan_line(number_line& line, double value) {
  const int length = std::snprintf(line.data(), line.size(), "%g\n", value);
  return length > 0 && static_cast<std::size_t>(length) < line.size()
             ? static_cast<std::size_t>(length)
             : 0;
}

// One whole line, flushed at once, so that a pipe sees it before the program goes on.
bool write_line(std::FILE* out, const char* text, std::size_t size) {
  return std::fwrite(text, 1, size, out) == size && std::fflush(out) == 0;
}

}  // namespace

std::size_t format_number_line(number_line& line, double value) {
  if (std::isnan(value)) {
    return format_nan_line(line, value);
  }
  char* const first = line.data();
  char* end = nullptr;
  if (is_count(value)) {
    end = format_count(first, static_cast<std::uint32_t>(value));
  } else {
    const std::to_chars_result written =
        std::to_chars(first, first + line.size() - 1, value, std::chars_format::general, 6);
    if (written.ec != std::errc{}) {
      return 0;
    }
    end = written.ptr;
  }
  *end = '\n';
  return static_cast<std::size_t>(end + 1 - first);
}

bool write_number_line(std::FILE* out, double value) {
  number_line line{};
  const std::size_t length = format_number_line(line, value);
  return length != 0 && write_line(out, line.data(), length);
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
  if (draws == 0) {
    return counts;
  }
  // The last draw has wrapped `runs` times: the draws fill runs 0 … runs, the last in part.
  const std::uint64_t runs = (multiplier * (draws - 1) + addend) / value_range;
  // Before the first wrap (n up to 82242) there are no starts to count: the floor sums are all
  // 0 there, and the counts are the residues below n alone.
  const std::array<std::uint64_t, bucket_count> starts =
      runs == 0 ? std::array<std::uint64_t, bucket_count>{} : starts_by_residue(runs);
  for (std::uint64_t bucket = 0; bucket < ten; ++bucket) {
    // With C(x, r) the number of i < x that are ≡ r (mod 10) and r_k = residue + 2k, the
    // bucket's count is Σ_{k<K} C(s_{k+1}, r_k) − C(s_k, r_k) + C(draws, r_K) − C(s_K, r_K),
    // which telescopes into C(draws, r_K) and Σ_{k=1…K} C(s_k, r_{k−1}) − C(s_k, r_k). Each of
    // those is 1 where s_k − r_{k−1} is ≡ 1 or 2 (mod 10), that is where s_k − 2k is ≡ residue
    // or residue − 1, less 1 where r_k ≡ 0 or 1: i runs through the residues in steps of 2.
    const std::uint64_t residue = residue_in_first_run(bucket);
    const std::uint64_t in_last_run = below_with_residue(draws, (residue + drift * runs) % ten);
    const std::uint64_t at_starts = starts[residue] + starts[(residue + ten - 1) % ten];
    const std::uint64_t count = in_last_run + at_starts - runs_turning_to_front(bucket, runs);
    counts[bucket] = static_cast<double>(count);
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
