// Reads or writes one file, so that tests can run the real calls under
// strace (to inject system call errors) or as another user.
//
//   koromi_file_tool read PATH          prints the size of the text read
//   koromi_file_tool write PATH BYTES   replaces PATH with BYTES
//
// On failure prints the error number, then the reason, and exits with 1.

#include "core/document/textfile.h"

#include <cstdio>
#include <cstring>

namespace {

int report(const koromi::document::FileError &error) {
  std::printf("%d\n%s\n", error.code, error.reason.toUtf8().constData());
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
    const koromi::document::ReadResult result = koromi::document::ReadDocumentFile(QString::fromLocal8Bit(argv[2]));
    if (!result.ok) return report(result.error);
    std::printf("%lld\n", static_cast<long long>(result.document.text.size()));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
    const koromi::document::WriteResult result =
        koromi::document::writeFileSafely(QString::fromLocal8Bit(argv[2]), QByteArrayView(argv[3]));
    return result.ok ? 0 : report(result.error);
  }
  std::fprintf(stderr, "usage: %s read PATH | write PATH BYTES\n", argv[0]);
  return 2;
}
