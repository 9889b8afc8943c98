#include "core/document/document.h"

#include "core/document/posixfile.h"

#include <utility>

namespace koromi::document {

Document::Document(Fill fill) : fill_(std::move(fill)), savedPosition_(buffer_.undoPosition()) {}

Document::LoadResult Document::load(const QString &path, DocumentQuestions &questions) {
  return adopt(path, ReadDocumentFile(path), questions);
}

Document::LoadResult Document::adopt(const QString &path, ReadResult read,
                                     DocumentQuestions &questions) {
  LoadResult result;
  if (!read.ok) {
    result.error = read.error;
    return result;
  }
  if (fill_)
    fill_(read.document);
  else
    buffer_.load(read.document.text, read.document.altForms,
                 std::exchange(read.document.paragraphs, std::nullopt));
  path_ = path;
  format_ = read.document.format;
  stamp_ = read.document.stamp;
  stampedPath_ = path;
  binaryBytes_ = std::move(read.document.originalBytes);
  binaryPosition_ = buffer_.undoPosition();
  markSaved();
  result.ok = true;
  askAboutInterruptedSaves(path, questions, result);
  return result;
}

// Each copy goes only as the user chose: now, or with the next save of the
// file when it was opened as well.
void Document::askAboutInterruptedSaves(const QString &path, DocumentQuestions &questions,
                                        LoadResult &result) {
  using Choice = DocumentQuestions::CopyChoice;
  toldCopies_.clear();
  toldCopiesPath_ = path;
  for (const InterruptedSave &copy : findInterruptedSaves(path)) {
    switch (questions.askAboutInterruptedSave(path, copy)) {
      case Choice::Open:
        toldCopies_.push_back(copy);
        result.copiesToOpen.push_back(copy);
        break;
      case Choice::Remove:
        if (const int error = removeInterruptedSave(copy))
          result.copiesNotRemoved.push_back(fileError(error, copy.copyPath));
        break;
      case Choice::Keep:
        break;
    }
  }
}

QByteArray Document::binaryBytes() const {
  return buffer_.undoPosition() == binaryPosition_ ? binaryBytes_ : QByteArray();
}

bool Document::mayOverwrite(const QString &path, DocumentQuestions &questions) {
  // Only the file this document read or wrote can have been changed since.
  if (!stamp_ || path != stampedPath_) return true;
  if (fileStillMatches(path, *stamp_)) return true;
  if (!questions.overwriteChangedFile(path)) return false;
  // What the user agreed to overwrite is the file as it is now.
  stamp_ = currentStamp(path);
  return true;
}

Document::SaveWork Document::saveWork(const QString &path) const {
  // Only the file this document read or wrote can have been changed since.
  std::optional<FileStamp> expected = path == stampedPath_ ? stamp_ : std::nullopt;
  return {path, buffer_.whole(), format_, buffer_.altForms(), binaryBytes(), std::move(expected)};
}

// An unedited binary file goes back as it was read: its text stands for
// bytes that no encoding gives back (lone CRs gain an LF on reading).
cp932::EncodeResult Document::encode(const SaveWork &work) {
  if (!work.asRead.isEmpty()) return cp932::EncodeResult{work.asRead};
  return encodeDocumentText(work.text, work.format, work.altForms);
}

void Document::saved(const QString &path, const FileStamp &stamp) {
  path_ = path;
  stamp_ = stamp;
  stampedPath_ = path;
  markSaved();
  if (path == toldCopiesPath_) {
    for (const InterruptedSave &copy : toldCopies_) removeInterruptedSave(copy);
    toldCopies_.clear();
  }
}

Document::SaveResult Document::save(const QString &path, DocumentQuestions &questions) {
  const SaveWork work = saveWork(path);
  const cp932::EncodeResult encoded = encode(work);
  if (!mayOverwrite(path, questions)) return {};
  if (encoded.unmappableCount > 0 || encoded.joiningCount > 0) {
    if (!questions.writeDespiteEncoding(work.text, encoded, format_.form)) return {};
    // The file may have changed while the question was up.
    if (!mayOverwrite(path, questions)) return {};
  }
  const WriteResult written = writeFileSafely(path, encoded.bytes);
  if (!written.ok) return {SaveOutcome::Failed, written.error};
  saved(path, written.stamp);
  return {SaveOutcome::Saved, {}};
}

}  // namespace koromi::document
