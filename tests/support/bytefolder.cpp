/*
 * Makes a fresh directory with mkdtemp and deletes its whole tree by byte paths when the object
 * goes.
 */
#include "bytefolder.h"

#include <ftw.h>
#include <stdio.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace koromi::test {
namespace {

int removeEntry(const char *path, const struct stat *, int, struct FTW *) {
  return ::remove(path);
}

}  // namespace

ByteNamedTempFolder::ByteNamedTempFolder() {
  QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/koromi-test-XXXXXX";
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

ByteNamedTempFolder::~ByteNamedTempFolder() {
  // Depth first, so a folder is empty when removed; links are removed, not followed.
  if (isValid()) ::nftw(path_.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace koromi::test
