// The floor under opening a CP932 file, measured on the file itself: read()
// of its bytes into fresh memory, the first touch of fresh memory the size
// of its UTF-16 text (in large pages, as the reader asks), and the decoder
// over memory already touched, each alone on one thread. No reader can do all three in less than their sum
// on one thread. Prints one line; bench_open_peers.sh runs it beside the
// programs it measures. Run: bench_open_floor FILE

#include "core/document/cp932.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

// read() in the pieces the reader uses, into memory not touched before.
bool readFile(const char *path, std::unique_ptr<char[]> &bytes, qsizetype &size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return false;
  size = qsizetype(info.st_size);
  bytes.reset(new char[size_t(size)]);
  for (qsizetype filled = 0; filled < size;) {
    const ssize_t n = ::read(fd, bytes.get() + filled, size_t(std::min<qsizetype>(size - filled, 8 << 20)));
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    filled += n;
  }
  ::close(fd);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_open_floor FILE\n");
    return 2;
  }
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<char[]> bytes;
  qsizetype size = 0;
  if (!readFile(argv[1], bytes, size)) return 1;
  const double read = msSince(timer);

  // the text's own length, asking for the large pages the reader asks for
  const qsizetype units = koromi::cp932::decodedLength(bytes.get(), size);
  QString text(size, Qt::Uninitialized);  // the room the decoder asks for, not all touched
  timer.restart();
  koromi::cp932::preferHugePages(text.data(), size_t(units) * sizeof(QChar));
  std::memset(static_cast<void *>(text.data()), 0, size_t(units) * sizeof(QChar));
  const double touch = msSince(timer);

  text.truncate(0);  // keeps the memory, now touched
  timer.restart();
  koromi::cp932::decodeAppend(bytes.get(), size, text);
  const double decode = msSince(timer);

  std::printf("%-12s read %5.0f ms + touch %5.0f ms + decode %5.0f ms = %6.0f ms   (%lld units)\n",
              "floor", read, touch, decode, read + touch + decode, static_cast<long long>(text.size()));
  return 0;
}
