// Preloaded into the program by the dialogue tests: one flush of standard output fails as on a
// full disk, or one read of standard input fails as on a failing disk or a terminal that hung up,
// while the lines and bytes around it pass.
// HASHSPREAD_FAILING_FLUSH=K picks the K-th flush of stdout (the first prompt is the first);
// HASHSPREAD_FAILING_READ=K the K-th character read from stdin. HASHSPREAD_LINE_BUFFERED=1 makes
// stdout line-buffered, as `stdbuf -oL` does: each fwrite of a line then writes it itself, and a
// failed write shows in what fwrite returns while the fflush after it succeeds.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using flush_function = int (*)(std::FILE*);
using getc_function = int (*)(std::FILE*);

flush_function real_fflush() {
  static const auto real = reinterpret_cast<flush_function>(::dlsym(RTLD_NEXT, "fflush"));
  return real;
}

getc_function real_getc() {
  static const auto real = reinterpret_cast<getc_function>(::dlsym(RTLD_NEXT, "getc"));
  return real;
}

long chosen(const char* variable) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read once, in the program's only thread
  const char* value = std::getenv(variable);
  return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

// Runs `call` on `stream` with descriptor `fd` pointed at `path` meanwhile, so that stdio's own
// read(2) or write(2) fails and sets the stream's error indicator, as a real fault would.
int with_descriptor_on(int fd, const char* path, int flags, int (*call)(std::FILE*),
                       std::FILE* stream) {
  const int saved = ::dup(fd);
  const int failing = ::open(path, flags | O_CLOEXEC);
  if (saved < 0 || failing < 0 || ::dup2(failing, fd) < 0) {
    std::abort();  // the fault cannot be made: end loudly rather than pass unnoticed
  }
  const int result = call(stream);
  ::dup2(saved, fd);
  ::close(failing);
  ::close(saved);
  return result;
}

// Before main, as stdbuf's own preloaded library does it.
[[gnu::constructor]] void choose_buffering() {
  if (chosen("HASHSPREAD_LINE_BUFFERED") == 1) {
    static_cast<void>(std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ));
  }
}

}  // namespace

extern "C" int fflush(std::FILE* stream) {
  static const long failing = chosen("HASHSPREAD_FAILING_FLUSH");
  static long flushes = 0;
  if (stream == stdout && ++flushes == failing) {
    return with_descriptor_on(STDOUT_FILENO, "/dev/full", O_WRONLY, real_fflush(), stream);
  }
  return real_fflush()(stream);
}

// The input already buffered is dropped, so the next read goes to the descriptor, which is a
// directory meanwhile: read(2) fails with EISDIR.
extern "C" int getc(std::FILE* stream) {
  static const long failing = chosen("HASHSPREAD_FAILING_READ");
  static long reads = 0;
  if (stream == stdin && ++reads == failing) {
    __fpurge(stream);
    return with_descriptor_on(STDIN_FILENO, "/", O_RDONLY | O_DIRECTORY, real_getc(), stream);
  }
  return real_getc()(stream);
}
