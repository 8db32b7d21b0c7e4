// spread_at: for each whole number n on standard input (0 … 2147483648, one a line), prints n
// and the spread of the counts after the first n draws (the fullest bucket's count minus the
// emptiest's), apart by a tab, from the closed-form tally. Status 0, or 2 at a line that is
// not such a number.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "hashspread.h"
#include "tool_support.h"

int main() {
  constexpr std::uint64_t whole_domain = std::uint64_t{1} << 31;
  char line[32];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    const std::size_t length = std::strcspn(line, "\n");
    const std::optional<std::uint64_t> n = parse_whole_number(std::string_view(line, length));
    if (!n || *n > whole_domain) {
      std::fprintf(stderr, "spread_at: not a whole number from 0 to 2147483648: %.*s\n",
                   static_cast<int>(length), line);
      return 2;
    }
    std::printf("%" PRIu64 "\t%.0f\n", *n, spread_of(tally(*n)));
  }
  return std::ferror(stdin) == 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
