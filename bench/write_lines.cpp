// The floor for hashspread's answers: writes the lines of a file to standard output with one
// write(2) each, as the program's flushed lines reach it, and does nothing else.
// Usage: write_lines FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  std::string text;
  if (argc != 2 || !read_whole_file(argv[1], text)) {
    static_cast<void>(std::fputs("usage: write_lines FILE (a readable file)\n", stderr));
    return 2;
  }
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::size_t length = end == std::string::npos ? text.size() - at : end + 1 - at;
    if (::write(STDOUT_FILENO, text.data() + at, length) != static_cast<ssize_t>(length)) {
      return 1;
    }
    at += length;
  }
  return 0;
}
