#pragma once
// A document text encoded a piece of whole lines at a time, so that saving
// writes each piece while it is still in the processor's cache and never
// holds all the bytes. The pieces together are what encodeDocumentText gives.

#include "core/document/textfile.h"

#include <span>
#include <vector>

namespace koromi::document {

class EncodedPieces : public BytePieces {
 public:
  // Unless `issuesAllowed`, the pieces stop at the first character the form
  // cannot hold (or kept byte that would join): issues() then counts all of
  // them, as a question about them needs.
  EncodedPieces(QStringView text, FileFormat format, std::span<const cp932::AltForm> altForms,
                bool issuesAllowed);

  bool next(QByteArray &piece) override;
  bool stopped() const override { return stopped_; }
  qint64 sizeGuess() const override { return text_.size(); }

  // What encoding met so far (bytes left empty): all of it once next() is false.
  const cp932::EncodeResult &issues() const { return issues_; }

 private:
  qsizetype pieceEnd() const;
  cp932::EncodeResult encodePiece(qsizetype end) const;
  void count(const cp932::EncodeResult &piece);

  QStringView text_;
  FileFormat format_;
  std::vector<cp932::AltForm> forms_;  // in text order
  bool issuesAllowed_;
  const bool whole_;  // one piece: a short text, or a form that is not encoded line by line
  qsizetype at_ = 0;  // where the next piece starts
  bool done_ = false;
  bool stopped_ = false;
  cp932::EncodeResult issues_;
};

}  // namespace koromi::document
