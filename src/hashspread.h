// hashspread: how evenly one fixed linear hash spreads 0 … n−1 over ten buckets.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

// The program's hash: h(i) = (hash_multiplier·i + hash_addend) mod 2^32, bucket h mod 10. The
// tools take it from here when no other hash is named.
inline constexpr std::uint64_t hash_multiplier = 52223;
inline constexpr std::uint64_t hash_addend = 94399;
inline constexpr int bucket_count = 10;

// Per-bucket draw counts. Doubles, because the report divides and prints them as such;
// every count below 2^53 is held exactly.
using bucket_counts = std::array<double, bucket_count>;

// How many draws line_hash makes for n: every whole i >= 0 below n, at most 2^31
// (the draw index is a signed 32-bit value). None for n <= 0 or NaN.
std::uint64_t draws_for(double n);

// Counts of the draws 0 … draws−1 per bucket, for draws up to 2^31, in the same few
// steps whatever draws is.
bucket_counts tally(std::uint64_t draws);

// Room for the longest line a number makes: 13 characters, such as -4.94066e-324, and its end.
inline constexpr std::size_t number_line_size = 16;
using number_line = std::array<char, number_line_size>;

// One number and its line end at the start of `line`, in the text a default output stream
// writes (as below); its length, or 0 where it cannot be made.
std::size_t format_number_line(number_line& line, double value);

// One number and its line end, flushed, in the text a default output stream writes: six
// significant digits, exponent form below 1e-4 and from 1e6 on, trailing zeros dropped, and a
// NaN as the platform spells it. False when it cannot be written.
bool write_number_line(std::FILE* out, double value);

// The twenty report lines, each flushed: the ten counts, then each one's share of
// their total. Stops at, and returns false for, the first line that cannot be written.
bool write_report(const bucket_counts& counts, std::FILE* out);

// Tallies n and writes its report to standard output. A failed write is left in
// stdout's error indicator for the caller.
void line_hash(double n);
