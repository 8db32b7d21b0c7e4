// A count text that is wrong from 1000 on, for a build of count_text_check that must find it:
// the tool as it is, compiled with format_number_line=wrong_format_number_line.
#undef format_number_line  // this file calls the real one
#include <cstddef>

#include "hashspread.h"

std::size_t wrong_format_number_line(number_line& line, double value);

std::size_t wrong_format_number_line(number_line& line, double value) {
  const std::size_t length = format_number_line(line, value);
  if (value >= 1000) {
    line[0] = '#';
  }
  return length;
}
