// The tally and the report, called directly, against the draw-by-draw reference.
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "draw_by_draw.h"
#include "hashspread.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint64_t all_draws = std::uint64_t{1} << 31;

// A file that is closed when it goes out of scope, also where an assertion ends a test early.
struct file_closer {
  void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using open_file = std::unique_ptr<std::FILE, file_closer>;

// A temporary file, gone when closed. Windows' tmpfile() makes it in the root of the drive,
// where a user may not write: there it is made in the user's temporary folder.
open_file temporary_file() {
#ifdef _WIN32
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
      ::GetTempFileNameW(folder, L"hs", 0, name) == 0) {
    return nullptr;
  }
  return open_file(::_wfopen(name, L"w+bD"));  // D: deleted when closed
#else
  return open_file(std::tmpfile());
#endif
}

// 0 / 0 as the processor makes it, with the sign it gives: the compiler would fold a constant
// 0.0 / 0.0, with a sign of its own choosing.
double nan_made_at_run_time() {
  volatile double dividend = 0;
  volatile double divisor = 0;
  return dividend / divisor;
}

std::string text_of(const bucket_counts& counts) {
  std::string text;
  for (const double count : counts) {
    text += std::to_string(static_cast<long long>(count)) + ' ';
  }
  return text;
}

// Everything in `file`, from its start.
std::string contents_of(std::FILE* file) {
  EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    text.push_back(static_cast<char>(c));
  }
  return text;
}

// What line_hash writes to standard output, read back from a temporary file put in its place.
// Its line ends as they are everywhere but on Windows, whose text-mode stdout writes CR LF
// (the dialogue tests check those).
std::string output_of_line_hash(double n) {
  EXPECT_EQ(std::fflush(stdout), 0);
  open_file file = temporary_file();
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  const int saved = ::dup(::fileno(stdout));
  EXPECT_NE(::dup2(::fileno(file.get()), ::fileno(stdout)), -1);
  line_hash(n);
  EXPECT_EQ(std::fflush(stdout), 0);
  EXPECT_NE(::dup2(saved, ::fileno(stdout)), -1);
  ::close(saved);
  std::string output = contents_of(file.get());
  EXPECT_EQ(std::fclose(file.release()), 0);
  std::erase(output, '\r');
  return output;
}

std::string stream_line_of(double value);

int line_count(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct draws_case {
  double n = 0;
  std::uint64_t draws = 0;
};

TEST(draws_for, counts_every_whole_index_below_n_up_to_two_to_the_31) {
  const draws_case cases[] = {
      {0, 0},
      {-1, 0},
      {-infinity, 0},
      {nan, 0},
      {1e-300, 1},
      {1, 1},
      {2.5, 3},
      {3, 3},
      {2147483647, 2147483647},
      {2147483647.5, all_draws},
      {2147483648.0, all_draws},
      {2147483649.0, all_draws},
      {1e300, all_draws},
      {infinity, all_draws},
  };
  for (const draws_case& c : cases) {
    EXPECT_EQ(draws_for(c.n), c.draws) << "n = " << c.n;
  }
}

TEST(draws_for, agrees_with_the_loop_as_written_for_fractional_and_odd_n) {
  for (const double n : {-0.5, 0.0, 1e-300, 0.5, 2.5, 9.999, 82241.5, 82242.000001, nan}) {
    EXPECT_EQ(tally(draws_for(n)), draw_by_draw_tally(n)) << "n = " << n;
  }
}

// Every n up to a few thousand, both sides of every wrap of the 32-bit value, random n across
// the whole range, and the largest; sorted, so that one walk reaches them all.
std::vector<std::uint64_t> checkpoints() {
  std::vector<std::uint64_t> points;
  for (std::uint64_t n = 0; n <= 5000; ++n) {
    points.push_back(n);
  }
  const std::uint64_t last_wrap = (52223 * (all_draws - 1) + 94399) >> 32;
  for (std::uint64_t wrap = 1; wrap <= last_wrap; ++wrap) {
    // The first draw index whose value has wrapped `wrap` times.
    const std::uint64_t first = ((wrap << 32) - 94399 + 52223 - 1) / 52223;
    for (std::uint64_t n = first - 1; n <= first + 2; ++n) {
      points.push_back(n);
    }
  }
  std::mt19937_64 random(20261221);
  std::uniform_int_distribution<std::uint64_t> anywhere(0, all_draws);
  for (int i = 0; i < 3000; ++i) {
    points.push_back(anywhere(random));
  }
  points.push_back(all_draws - 1);
  points.push_back(all_draws);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

TEST(tally, equals_the_draw_by_draw_count_at_every_checkpoint) {
  draw_by_draw walk;
  int mismatches = 0;
  for (const std::uint64_t n : checkpoints()) {
    walk.walk_to(n);
    if (tally(n) != walk.counts && ++mismatches <= 10) {
      ADD_FAILURE() << "n = " << n << "\n  tally:        " << text_of(tally(n))
                    << "\n  draw by draw: " << text_of(walk.counts);
    }
  }
  EXPECT_EQ(mismatches, 0);
  ASSERT_EQ(walk.draws, all_draws);
  EXPECT_EQ(tally(draws_for(infinity)), walk.counts);
}

TEST(tally, counts_add_up_to_the_draws) {
  for (const std::uint64_t n :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{999999937}, all_draws - 1, all_draws}) {
    double total = 0;
    for (const double count : tally(n)) {
      total += count;
    }
    EXPECT_EQ(total, static_cast<double>(n));
  }
}

TEST(line_hash, a_fractional_n_reports_as_the_next_whole_number) {
  const std::string three = output_of_line_hash(3);
  EXPECT_EQ(output_of_line_hash(2.5), three);
  EXPECT_EQ(three,
            "0\n0\n1\n0\n0\n1\n0\n0\n0\n1\n"
            "0\n0\n0.333333\n0\n0\n0.333333\n0\n0\n0\n0.333333\n");
}

TEST(line_hash, nan_makes_no_draws) {
  const std::string output = output_of_line_hash(nan);
  ASSERT_EQ(line_count(output), 20);
  EXPECT_EQ(output.substr(0, 20), "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
  EXPECT_EQ(output, output_of_line_hash(0));
  EXPECT_EQ(output, output_of_line_hash(-infinity));
  // 0/0 made at run time, as line_hash makes it: the processor gives the NaN its sign.
  std::string shares;
  for (int i = 0; i < 10; ++i) {
    shares += stream_line_of(nan_made_at_run_time());
  }
  EXPECT_EQ(output.substr(20), shares);
}

// Six digits cannot tell these counts apart; the exact counts are checked against the walk.
TEST(line_hash, every_n_from_two_to_the_31_on_reports_as_two_to_the_31) {
  const std::string largest = output_of_line_hash(2147483648.0);
  ASSERT_EQ(line_count(largest), 20);
  EXPECT_EQ(output_of_line_hash(2147483649.0), largest);
  EXPECT_EQ(output_of_line_hash(1e300), largest);
  EXPECT_EQ(output_of_line_hash(infinity), largest);
}

// Six significant digits in the stream's default notation, exponent form from a million on.
TEST(write_report, uses_six_significant_digits_and_exponents_from_a_million) {
  open_file file = temporary_file();
  ASSERT_NE(file, nullptr);
  const bucket_counts counts = {1000003, 1000006, 999998, 100000, 1, 0, 0, 0, 0, 0};
  ASSERT_TRUE(write_report(counts, file.get()));
  const std::string text = contents_of(file.get());
  EXPECT_EQ(std::fclose(file.release()), 0);
  // The total is 3100008.
  EXPECT_EQ(text,
            "1e+06\n1.00001e+06\n999998\n100000\n1\n0\n0\n0\n0\n0\n"
            "0.322581\n0.322582\n0.322579\n0.032258\n3.2258e-07\n0\n0\n0\n0\n0\n");
}

// What write_number_line writes for one value, read back from the start of one temporary
// (binary) file that every call writes over: made once, since the values are many.
std::string line_of(double value) {
  static const open_file kept = temporary_file();
  std::FILE* const file = kept.get();
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
  EXPECT_TRUE(write_number_line(file, value));
  const long length = std::ftell(file);
  EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
  std::string line(static_cast<std::size_t>(std::max(length, 0L)), '\0');
  EXPECT_EQ(std::fread(line.data(), 1, line.size(), file), line.size());
  return line;
}

// The platform's own text for a number: what a default output stream writes.
std::string stream_line_of(double value) {
  std::ostringstream text;
  text << value << '\n';
  return text.str();
}

TEST(write_number_line, writes_what_a_stream_writes_for_the_values_that_matter) {
  const double values[] = {
      0,          -0.0,         1,           3,           99999,
      100000,     100001,       999994,      999995,      999996,
      999999,     1000000,      1000003,     1000005,     1000006,
      2147483647, 2147483648.0, 214748364.0, 214748365.0, 1.0 / 3,
      0.0999998,  0.1,          0.10001,     0.0001,      0.0000999999,
      0.00001,    3.2258e-07,   1e-300,      5e-324,      1e300,
      nan,        -nan,         infinity,    -infinity,   999999.5,
      123456.75,  0.5,          -1,          -999999,
  };
  for (const double value : values) {
    EXPECT_EQ(line_of(value), stream_line_of(value)) << "value " << value;
  }
  // The longest texts, 13 characters, are negative: the least subnormal and the extremes.
  for (const double value : {-5e-324, -2.22507e-308, -1.79769e+308, -1.23457e-100}) {
    EXPECT_EQ(line_of(value), stream_line_of(value)) << "value " << value;
    EXPECT_EQ(line_of(value).size(), 14U) << "value " << value;
  }
}

TEST(write_number_line, spells_a_nan_as_the_platform_stream_does) {
  for (const double sign : {1.0, -1.0}) {
    EXPECT_EQ(line_of(std::copysign(nan, sign)), stream_line_of(std::copysign(nan, sign)))
        << "sign " << sign;
  }
  const double made = nan_made_at_run_time();
  EXPECT_EQ(line_of(made), stream_line_of(made));
#ifdef __GLIBC__
  // The C library's spelling, whichever C++ library is on top of it.
  EXPECT_EQ(line_of(std::copysign(nan, 1.0)), "nan\n");
  EXPECT_EQ(line_of(std::copysign(nan, -1.0)), "-nan\n");
#endif
}

// Counts are whole numbers up to 2^31 and shares are their quotients; both, seeded, and whole
// numbers on both sides of every power of ten, where rounding to six digits changes the form.
TEST(write_number_line, writes_what_a_stream_writes_across_counts_and_shares) {
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<std::uint64_t> count(0, all_draws);
  int differences = 0;
  const auto compare = [&differences](double value) {
    if (line_of(value) != stream_line_of(value) && ++differences <= 10) {
      ADD_FAILURE() << "value " << value << ": " << line_of(value) << " against "
                    << stream_line_of(value);
    }
  };
  for (int i = 0; i < 100000; ++i) {
    const double counted = static_cast<double>(count(random));
    compare(counted);
    compare(counted / static_cast<double>(std::max<std::uint64_t>(count(random), 1)));
  }
  double power = 1;
  for (int exponent = 0; exponent <= 10; ++exponent, power *= 10) {
    for (int offset = -60; offset <= 60; ++offset) {
      compare(power + offset);
      compare((power + offset) / 1e6);
    }
  }
  EXPECT_EQ(differences, 0);
}

// However many lines fit, write_report stops at the first that cannot be written, count or
// share, and says so. The file is allowed just the lines before it (RLIMIT_FSIZE, with SIGXFSZ
// ignored, so that the write fails with EFBIG instead of ending the process).
TEST(write_report, stops_at_the_first_line_that_cannot_be_written_and_says_so) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on a file's size to make one write fail";
#else
  open_file whole_file = temporary_file();
  ASSERT_NE(whole_file, nullptr);
  ASSERT_TRUE(write_report(tally(25), whole_file.get()));
  const std::string whole = contents_of(whole_file.get());
  EXPECT_EQ(std::fclose(whole_file.release()), 0);
  ASSERT_EQ(line_count(whole), 20);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous_action = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_NE(previous_action, SIG_ERR);
  std::size_t allowed = 0;  // the bytes of the lines before the one that fails
  for (int fitting = 0; fitting < 20; ++fitting) {
    open_file file = temporary_file();
    ASSERT_NE(file, nullptr);
    rlimit limited = saved;
    limited.rlim_cur = allowed;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = write_report(tally(25), file.get());
    struct stat status = {};
    const int stat_result = ::fstat(::fileno(file.get()), &status);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(written) << "line " << fitting + 1 << " could not be written";
    ASSERT_EQ(stat_result, 0);
    EXPECT_EQ(static_cast<std::size_t>(status.st_size), allowed) << "line " << fitting + 1;
    allowed = whole.find('\n', allowed) + 1;
  }
  EXPECT_NE(std::signal(SIGXFSZ, previous_action), SIG_ERR);
#endif
}

TEST(write_report, reports_a_failed_write) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device whose writes fail, like /dev/full";
#else
  // Closing fails too, flushing to the full device: that is not what is tested.
  const open_file full(std::fopen("/dev/full", "w"));
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(write_report(tally(25), full.get()));
#endif
}

}  // namespace
