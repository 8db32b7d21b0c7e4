// How a tool tells that what it wrote to standard output is lost (a full disk, a closed pipe).
#pragma once

#include <cstdio>

// Whether a write to standard output has failed: a tool stops at the first.
inline bool output_lost() { return std::ferror(stdout) != 0; }

// The status to end with: `status`, unless what was written to standard output is lost, which
// ends with 1 and a message, so that no caller takes it as a result.
inline int status_after_output(const char* program, int status) {
  if (std::fflush(stdout) != 0 || output_lost()) {
    // Standard error is the last resort: a message that cannot be written there is lost.
    static_cast<void>(std::fprintf(stderr, "%s: cannot write standard output\n", program));
    return 1;
  }
  return status;
}
