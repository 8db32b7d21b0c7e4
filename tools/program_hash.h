// The program's own hash as the library takes it, and the n its tally answers for: what the
// tools work on when no other hash is named.
#pragma once

#include <cstdint>

#include "hashspread.h"
#include "hashspread/linear_hash.hpp"

inline constexpr hashspread::linear_hash program_hash{hash_multiplier, hash_addend, bucket_count};

// n = 0 … 2^31 hold every distinct tally of the program: any larger n makes 2^31 draws as well.
inline constexpr std::uint64_t whole_domain = std::uint64_t{1} << 31;
