// Any bytes read as a document and written back unchanged give the same
// bytes, apart from the line ends that reading and writing add to the text
// behind a byte-order mark, without a question on the way; a binary file
// keeps its bytes as read, and a UTF-16 or UTF-32 file reads back as the
// same text.

#include "core/document/textfile.h"

#include "../tests/core/document/line_end_model.h"

#include <cstdint>
#include <cstdlib>

using koromi::document::TextForm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView file(reinterpret_cast<const char *>(data), qsizetype(size));
  const koromi::document::DocumentText document = koromi::document::decodeDocumentBytes(file);
  if (document.format.form == TextForm::Binary) {
    if (document.originalBytes != file) std::abort();
    return 0;
  }
  const koromi::cp932::EncodeResult written = koromi::document::encodeDocumentText(
      document.text, document.format, document.altForms);
  if (written.unmappableCount != 0 || written.joiningCount != 0) std::abort();
  const TextForm form = document.format.form;
  const bool units = form == TextForm::Utf16Le || form == TextForm::Utf16Be || form == TextForm::Utf32Le ||
                     form == TextForm::Utf32Be;
  if (units) {
    if (koromi::document::decodeDocumentBytes(written.bytes).text != document.text) std::abort();
  } else {
    const QByteArrayView bom = document.format.form == TextForm::Utf8Bom ? file.first(3) : "";
    if (written.bytes != bom.toByteArray() + koromi::test::lineEndsAsWrittenBack(file.sliced(bom.size())))
      std::abort();
  }
  return 0;
}
