#pragma once
// A temporary folder that goes with everything in it, files whose names are
// not valid in the locale's encoding too (QTemporaryDir leaves those behind).

#include <QByteArray>

namespace koromi::test {

class ByteNamedTempFolder {
 public:
  ByteNamedTempFolder();
  ~ByteNamedTempFolder();
  ByteNamedTempFolder(const ByteNamedTempFolder &) = delete;
  ByteNamedTempFolder &operator=(const ByteNamedTempFolder &) = delete;

  bool isValid() const { return !path_.isEmpty(); }
  const QByteArray &path() const { return path_; }

 private:
  QByteArray path_;
};

}  // namespace koromi::test
