/*
 * Writes a PDF through a raw descriptor and gives it its final name only when it is complete.
 * forTarget() opens an unnamed or hidden file in the target's folder, spoolIn() a named temporary
 * one; writeData() fills it and finish() closes it. An empty target_ marks a spool, an empty name_
 * means there is nothing to unlink. A failed write is remembered until finish(), which throws it.
 */
#include "ui/printing/pdffile.h"

#include "core/document/textfile.h"
#include "core/printing/printerdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koromi::printing {
namespace {

QByteArray local(const QString &path) { return QFile::encodeName(path); }

QString reasonOf(int errnum) { return document::systemErrorText(errnum); }

QString hiddenNameBeside(const QString &target) {
  const QFileInfo info(target);
  return info.dir().filePath(u".%1.%2"_qs.arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0')));
}

[[noreturn]] void notWritten(int errnum) {
  throw PrintFailure(QStringLiteral("印刷データを書き終えられませんでした。\n%1").arg(reasonOf(errnum)));
}

}  // namespace

PdfFileCalls PdfFileCalls::system() {
  return {.write = ::write, .fdatasync = ::fdatasync, .linkat = ::linkat, .rename = ::rename};
}

PdfFile::PdfFile(int fd, QString target, QString name, PdfFileCalls calls)
    : fd_(fd), target_(std::move(target)), name_(std::move(name)), calls_(std::move(calls)) {
  QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

std::unique_ptr<PdfFile> PdfFile::forTarget(const QString &target, PdfFileCalls calls) {
  // A symbolic link is printed through, to the file it names.
  const QFileInfo link(target);
  // Renaming over the link itself would replace the link and leave its file unchanged.
  const QString path = link.isSymLink() ? link.symLinkTarget() : target;
  const QString folder = QFileInfo(path).absolutePath();
  // The mode of any new file, which the umask narrows.
  int fd = ::open(local(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  QString name;
  // These errors stand for a kernel or file system without unnamed files; any other, such as a
  // denied folder, goes on to the throw below.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    name = hiddenNameBeside(path);
    fd = ::open(local(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  }
  if (fd < 0)
    throw PrintFailure(QStringLiteral("プリンターで印刷を始められませんでした。\n%1\n%2")
                           .arg(QDir::toNativeSeparators(target), reasonOf(errno)));
  // A file printed again keeps the mode it had.
  struct stat earlier {};
  // Only the permission bits are taken over: 0100640 & 07777 gives 0640. Without an earlier file
  // stat fails and the mode from open stands.
  if (::stat(local(path).constData(), &earlier) == 0) ::fchmod(fd, earlier.st_mode & 07777);
  return std::unique_ptr<PdfFile>(new PdfFile(fd, path, name, std::move(calls)));
}

std::unique_ptr<PdfFile> PdfFile::spoolIn(const QString &folder, PdfFileCalls calls) {
  QByteArray pattern = local(folder + u"/koromi-print-XXXXXX.pdf"_qs);
  // The 4 is the length of .pdf after the X's; the call writes the real name into pattern.
  const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);  // mode 0600
  if (fd < 0)
    throw PrintFailure(QStringLiteral("印刷データを置く一時ファイルを %1 に作れませんでした。\n%2")
                           .arg(QDir::toNativeSeparators(folder), reasonOf(errno)));
  return std::unique_ptr<PdfFile>(new PdfFile(fd, {}, QFile::decodeName(pattern), std::move(calls)));
}

PdfFile::~PdfFile() { discard(); }

// A short write goes on from where it stopped: of 10000 bytes with 4096 taken, the next call gets
// the 5904 left. The first error sticks, so later calls are refused and finish() reports the
// original reason.
qint64 PdfFile::writeData(const char *bytes, qint64 size) {
  if (writeError_) return -1;
  for (qint64 done = 0; done < size;) {
    const ssize_t wrote = calls_.write(fd_, bytes + done, size_t(size - done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      writeError_ = wrote < 0 ? errno : ENOSPC;
      return -1;
    }
    done += wrote;
  }
  return size;
}

void PdfFile::finish() {
  try {
    if (writeError_) notWritten(writeError_);
    if (!target_.isEmpty()) {
      // Flushed before the rename, so that a crash does not leave the target's name on data that
      // never reached the disk.
      if (calls_.fdatasync(fd_) != 0) notWritten(errno);
      if (name_.isEmpty()) giveHiddenName();
    }
    const int closed = ::close(fd_);
    // Cleared before the check, so that discard() does not close the same number again. On Linux
    // the descriptor is gone even after EINTR.
    fd_ = -1;
    if (closed != 0 && errno != EINTR) notWritten(errno);
    if (!target_.isEmpty()) {
      // rename replaces an earlier file of the target's name in one step.
      if (calls_.rename(local(name_).constData(), local(target_).constData()) != 0) notPlaced(errno);
      name_.clear();  // it is the target now
    }
  } catch (const PrintFailure &) {
    discard();
    throw;
  }
  QIODevice::close();
}

// An unnamed file can only be linked while it is open.
void PdfFile::giveHiddenName() {
  const QString hidden = hiddenNameBeside(target_);
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
  if (calls_.linkat(AT_FDCWD, self.constData(), AT_FDCWD, local(hidden).constData(),
                    AT_SYMLINK_FOLLOW) != 0)
    notPlaced(errno);
  name_ = hidden;
}

void PdfFile::notPlaced(int errnum) const {
  throw PrintFailure(QStringLiteral("印刷したファイルを %1 に置けませんでした。\n%2")
                         .arg(QDir::toNativeSeparators(target_), reasonOf(errnum)));
}

// Can run twice, from finish() on failure and again from the destructor; the cleared fields leave
// the second run nothing to remove.
void PdfFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!name_.isEmpty()) ::unlink(local(name_).constData());
  name_.clear();
  QIODevice::close();
}

}  // namespace koromi::printing
