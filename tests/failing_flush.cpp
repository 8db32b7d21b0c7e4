// Preloaded into the program by the dialogue tests: one flush of standard output fails as on a
// full disk, so that exactly one line cannot be written while the lines around it can.
// HASHSPREAD_FAILING_FLUSH=K picks the K-th flush of stdout (the first prompt is the first).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using flush_function = int (*)(std::FILE*);

flush_function real_fflush() {
  static const auto real = reinterpret_cast<flush_function>(::dlsym(RTLD_NEXT, "fflush"));
  return real;
}

long failing_flush() {
  const char* chosen = std::getenv("HASHSPREAD_FAILING_FLUSH");
  return chosen == nullptr ? 0 : std::strtol(chosen, nullptr, 10);
}

// The real flush, with standard output on /dev/full meanwhile: stdio's own write(2) fails with
// ENOSPC and sets the stream's error indicator, as any failed write would.
int flush_into_full_device(std::FILE* stream) {
  const int saved = ::dup(STDOUT_FILENO);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (saved < 0 || full < 0 || ::dup2(full, STDOUT_FILENO) < 0) {
    std::abort();  // the fault cannot be made: end loudly rather than pass unnoticed
  }
  const int result = real_fflush()(stream);
  ::dup2(saved, STDOUT_FILENO);
  ::close(full);
  ::close(saved);
  return result;
}

}  // namespace

extern "C" int fflush(std::FILE* stream) {
  static const long failing = failing_flush();
  static long flushes = 0;
  if (stream == stdout && ++flushes == failing) {
    return flush_into_full_device(stream);
  }
  return real_fflush()(stream);
}
