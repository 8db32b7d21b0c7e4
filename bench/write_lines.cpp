// The floors for hashspread's answers: writes the lines of a file to standard output, each as
// the program's flushed lines reach it, and does nothing else. By default one write(2) a line;
// with --stdio one fwrite and fflush a line, through the C library as the program writes.
// Usage: write_lines [--stdio] FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The whole file, read before any line is written, so that only the writes are timed.
bool read_whole_file(const char* path, std::string& text) {
  const int file = ::open(path, O_RDONLY);
  if (file < 0) {
    return false;
  }
  struct stat status = {};
  bool read_all = ::fstat(file, &status) == 0;
  text.resize(read_all ? static_cast<std::size_t>(status.st_size) : 0);
  for (std::size_t at = 0; read_all && at < text.size();) {
    const ssize_t got = ::read(file, text.data() + at, text.size() - at);
    read_all = got > 0;
    at += read_all ? static_cast<std::size_t>(got) : 0;
  }
  ::close(file);
  return read_all;
}

bool write_by_system_call(const char* line, std::size_t length) {
  return ::write(STDOUT_FILENO, line, length) == static_cast<ssize_t>(length);
}

bool write_by_stdio(const char* line, std::size_t length) {
  return std::fwrite(line, 1, length, stdout) == length && std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stdio = argc == 3 && std::string_view(argv[1]) == "--stdio";
  std::string text;
  if ((argc != 2 && !stdio) || !read_whole_file(argv[argc - 1], text)) {
    static_cast<void>(std::fputs("usage: write_lines [--stdio] FILE (a readable file)\n", stderr));
    return 2;
  }
  const auto write_one = stdio ? write_by_stdio : write_by_system_call;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::size_t length = end == std::string::npos ? text.size() - at : end + 1 - at;
    if (!write_one(text.data() + at, length)) {
      return 1;
    }
    at += length;
  }
  return 0;
}
