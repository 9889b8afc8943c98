#pragma once
// The file a print job's PDF is written into, straight through the system
// calls, so that every failure is told with the system's own reason: a
// write, the final flush to the disk, putting the finished file in place.
// A PDF for a file has no name until it is whole (a file system without
// unnamed files gets a hidden name beside it), so a job that fails leaves
// nothing that looks printed, and an earlier file of that name as it was.

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

namespace koromi::printing {

// The system calls that can fail once the file is open; tests make them fail.
struct PdfFileCalls {
  std::function<ssize_t(int fd, const void *bytes, size_t size)> write;
  std::function<int(int fd)> fdatasync;
  std::function<int(int fromDir, const char *from, int toDir, const char *to, int flags)> linkat;
  std::function<int(const char *from, const char *to)> rename;

  static PdfFileCalls system();
};

class PdfFile : public QIODevice {
  Q_OBJECT
 public:
  // The PDF that becomes the file at target once finished. Throws
  // PrintFailure when it cannot be made.
  static std::unique_ptr<PdfFile> forTarget(const QString &target,
                                            PdfFileCalls calls = PdfFileCalls::system());
  // A PDF named in folder, readable by this user only, for a print queue to
  // take; removed with this object. Throws PrintFailure.
  static std::unique_ptr<PdfFile> spoolIn(const QString &folder,
                                          PdfFileCalls calls = PdfFileCalls::system());
  // A spool, or a file not finished, is removed.
  ~PdfFile() override;

  // The spool's name; empty for an unnamed file.
  QString fileName() const { return name_; }
  bool isSequential() const override { return true; }

  // Every byte written, flushed to the disk and, for a target, put in place.
  // Throws PrintFailure with the reason; nothing of the file is left then.
  void finish();

 protected:
  qint64 readData(char *, qint64) override { return -1; }
  qint64 writeData(const char *bytes, qint64 size) override;

 private:
  PdfFile(int fd, QString target, QString name, PdfFileCalls calls);
  void giveHiddenName();
  [[noreturn]] void notPlaced(int errnum) const;
  // Closes the file and removes what it was written into.
  void discard();

  int fd_;
  QString target_;  // empty for a spool
  QString name_;    // the file's present name; empty while unnamed
  PdfFileCalls calls_;
  int writeError_ = 0;  // errno of the first failed write
};

}  // namespace koromi::printing
