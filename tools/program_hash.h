// The program's own hash as the library takes it, and the n its tally answers for: what the
// tools work on when no other hash is named.
#pragma once

#include <cstdint>

#include "hashspread.h"
#include "hashspread/linear_hash.hpp"

inline constexpr hashspread::linear_hash program_hash{hash_multiplier, hash_addend, bucket_count};

// n = 0 … 2^31 hold every distinct tally of the program: any larger n makes 2^31 draws as well.
inline constexpr std::uint64_t whole_domain = std::uint64_t{1} << 31;

// The LAST that hashspread-check and hashspread-records take for any other hash when none is
// given: 2^32, the whole period of a 32-bit word, and in a 64-bit word too, whose own period of
// 2^64 draws no walk gets through.
inline constexpr std::uint64_t default_last_of_any_hash = std::uint64_t{1} << 32;
