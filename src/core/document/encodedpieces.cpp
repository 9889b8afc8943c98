#include "core/document/encodedpieces.h"

#include <algorithm>

namespace koromi::document {
namespace {

// About a megabyte or two of bytes: small enough for the cache.
constexpr qsizetype kPieceUnits = qsizetype(1) << 20;

// Forms whose bytes for a line depend on that line alone, ending in an
// ASCII line feed that no byte before or after joins with.
bool encodesLineByLine(TextForm form) {
  switch (form) {
    case TextForm::Cp932:
    case TextForm::Binary:
    case TextForm::EucJp:
    case TextForm::Utf8:
    case TextForm::Utf8Bom:
      return true;
    default:
      return false;
  }
}

}  // namespace

EncodedPieces::EncodedPieces(QStringView text, FileFormat format,
                             std::span<const cp932::AltForm> altForms, bool issuesAllowed)
    : text_(text),
      format_(format),
      forms_(altForms.begin(), altForms.end()),
      issuesAllowed_(issuesAllowed),
      whole_(text.size() <= kPieceUnits || !encodesLineByLine(format.form)) {
  std::stable_sort(forms_.begin(), forms_.end(),
                   [](const cp932::AltForm &a, const cp932::AltForm &b) { return a.pos < b.pos; });
}

// Where the piece from at_ ends: after the first line feed past the piece
// size, or at the end of the text.
qsizetype EncodedPieces::pieceEnd() const {
  if (whole_ || text_.size() - at_ <= kPieceUnits) return text_.size();
  const qsizetype lf = text_.indexOf(u'\n', at_ + kPieceUnits - 1);
  return lf < 0 ? text_.size() : lf + 1;
}

cp932::EncodeResult EncodedPieces::encodePiece(qsizetype end) const {
  if (whole_) return encodeDocumentText(text_, format_, forms_);
  const QStringView piece = text_.sliced(at_, end - at_);
  const auto byPos = [](const cp932::AltForm &form, qsizetype pos) { return form.pos < pos; };
  const auto first = std::lower_bound(forms_.begin(), forms_.end(), at_, byPos);
  const auto last = std::lower_bound(first, forms_.end(), end, byPos);
  std::vector<cp932::AltForm> forms(first, last);
  for (cp932::AltForm &form : forms) form.pos -= at_;
  cp932::EncodeResult result = encodeLines(piece, format_.form, forms);
  if (at_ == 0) result.bytes.prepend(byteOrderMark(format_.form));
  const QStringView lineBreak = lineBreakText(format_.lineBreak);
  if (end == text_.size() && !text_.endsWith(lineBreak))
    result.bytes.append(format_.lineBreak == LineBreak::Lf ? "\n" : "\r\n");
  return result;
}

// Adds the issues of the piece at at_ to those before it.
void EncodedPieces::count(const cp932::EncodeResult &piece) {
  const qsizetype offset = at_;
  if (piece.unmappableCount > 0 && issues_.unmappableCount == 0) {
    issues_.firstUnmappablePos = piece.firstUnmappablePos + offset;
    issues_.firstUnmappable = piece.firstUnmappable;
  }
  if (piece.joiningCount > 0 && issues_.joiningCount == 0)
    issues_.firstJoiningPos = piece.firstJoiningPos + offset;
  issues_.unmappableCount += piece.unmappableCount;
  issues_.joiningCount += piece.joiningCount;
}

bool EncodedPieces::next(QByteArray &piece) {
  while (!done_) {
    const qsizetype end = pieceEnd();
    cp932::EncodeResult encoded = encodePiece(end);
    count(encoded);
    at_ = end;
    done_ = at_ == text_.size();
    if (stopped_) continue;  // only counting now
    if (!issuesAllowed_ && (issues_.unmappableCount > 0 || issues_.joiningCount > 0)) {
      stopped_ = true;
      continue;
    }
    piece = std::move(encoded.bytes);
    return true;
  }
  return false;
}

}  // namespace koromi::document
