// Any bytes, read in two appended pieces and written back with the forms
// that reading remembered, give the same bytes, with nothing unmappable.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/document/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace koromi::cp932;
  const QByteArrayView bytes(data, qsizetype(size));
  // The first byte picks where the second piece starts; a pair cut in two
  // reads as two invalid bytes and must still write back as it was.
  const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(data[0]) % (bytes.size() + 1);

  QString text;
  std::vector<AltForm> forms;
  decodeAppend(bytes.data(), cut, text, &forms);
  decodeAppend(bytes.data() + cut, bytes.size() - cut, text, &forms);

  const EncodeResult written = encode(text, forms);
  if (written.unmappableCount != 0 || written.bytes != bytes) std::abort();
  return 0;
}
