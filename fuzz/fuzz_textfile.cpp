// Any bytes read as a document and written back unchanged give the same
// bytes, apart from the line ends that reading and writing add.

#include "document/textfile.h"

#include "../tests/core/document/line_end_model.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView file(reinterpret_cast<const char *>(data), qsizetype(size));
  const koromi::DocumentText document = koromi::decodeDocumentBytes(file);
  const koromi::cp932::EncodeResult written =
      koromi::encodeDocumentText(document.text, document.altForms);
  if (written.bytes != koromi::test::lineEndsAsWrittenBack(file) || written.unmappableCount != 0)
    std::abort();
  return 0;
}
