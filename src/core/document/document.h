#pragma once
// One open document: its text buffer, the file it was read from or last
// written to, that file's form and stamp, a binary file's bytes, and whether
// the text differs from what was read or last written (the buffer's undo
// position against the one of that moment, so undoing back to it leaves the
// document unmodified).

#include "core/document/documentquestions.h"
#include "core/document/interruptedsave.h"
#include "core/document/textbuffer.h"
#include "core/document/textfile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace koromi::document {

class Document {
 public:
  // `fill` puts a freshly read text into the buffer (and may take the text's
  // paragraph index), for a view that must follow it; without one the buffer
  // takes it itself.
  using Fill = std::function<void(DocumentText &)>;
  explicit Document(Fill fill = {});
  Document(const Document &) = delete;
  Document &operator=(const Document &) = delete;

  struct LoadResult {
    bool ok = false;
    FileError error;
    // The copies of interrupted saves the user chose to open as well.
    std::vector<InterruptedSave> copiesToOpen;
    // Why the copies the user chose to remove are still there.
    std::vector<FileError> copiesNotRemoved;
  };
  // Reads the file into the buffer; the document is then unmodified. On a
  // failure nothing of the document changes.
  LoadResult load(const QString &path, DocumentQuestions &questions);
  // The same with the file already read (by a job on a worker).
  LoadResult adopt(const QString &path, ReadResult read, DocumentQuestions &questions);

  enum class SaveOutcome { Saved, Refused, Failed };
  struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Refused;
    FileError error;  // when Failed
  };
  // Writes the text to path in the document's form, after the questions
  // (asked right before the write). Once written, path is the document's.
  SaveResult save(const QString &path, DocumentQuestions &questions);

  // A save in steps, for a job that encodes and writes on a worker thread
  // while the text stands still: what to write to path.
  struct SaveWork {
    QString path;
    QString text;
    FileFormat format;
    std::vector<cp932::AltForm> altForms;
    QByteArray asRead;                  // an unedited binary file's bytes
    std::optional<FileStamp> expected;  // what the file must still be, if anything
  };
  SaveWork saveWork(const QString &path) const;
  static cp932::EncodeResult encode(const SaveWork &work);
  // The text is in the file at path, which now has `stamp`.
  void saved(const QString &path, const FileStamp &stamp);

  const QString &path() const { return path_; }  // empty while untitled
  // Names the document after path without writing it; its stamp stays the
  // one of the file it was read from.
  void setPath(const QString &path) { path_ = path; }
  const FileFormat &format() const { return format_; }
  const std::optional<FileStamp> &stamp() const { return stamp_; }
  bool isBinary() const { return format_.form == TextForm::Binary; }
  // A binary file's bytes while the text still stands for them; else empty.
  QByteArray binaryBytes() const;

  bool isModified() const { return buffer_.undoPosition() != savedPosition_; }
  // Takes the text as it stands as the one on disk.
  void markSaved() { savedPosition_ = buffer_.undoPosition(); }

  TextBuffer &buffer() { return buffer_; }
  const TextBuffer &buffer() const { return buffer_; }

 private:
  // Whether the file may be written now: unchanged since it was read or
  // written, or the user agreed to overwrite what it holds now.
  bool mayOverwrite(const QString &path, DocumentQuestions &questions);
  void askAboutInterruptedSaves(const QString &path, DocumentQuestions &questions,
                                LoadResult &result);

  TextBuffer buffer_;
  Fill fill_;
  QString path_;
  FileFormat format_;
  std::optional<FileStamp> stamp_;
  QString stampedPath_;  // the path stamp_ describes
  QByteArray binaryBytes_;
  quint64 binaryPosition_ = 0;  // where the text stands for binaryBytes_
  quint64 savedPosition_;
  // The copies of interrupted saves of toldCopiesPath_ the user opened as
  // well, knowing that the next save of that file makes them needless.
  std::vector<InterruptedSave> toldCopies_;
  QString toldCopiesPath_;
};

}  // namespace koromi::document
