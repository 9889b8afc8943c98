// The conversions keep a text that the file's code page holds within it, so
// converting and saving never turns characters into '?'.
#include "editing/convert.h"

#include <gtest/gtest.h>

#include "corpus.h"

#include <QString>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace koromi::editing {
namespace {

struct ConverterCloser {
  void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter windows31j() {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open("windows-31j", &status));
  EXPECT_TRUE(U_SUCCESS(status));
  return converter;
}

QString decode(const QByteArray &bytes) {
  const Converter converter = windows31j();
  QString text(bytes.size(), Qt::Uninitialized);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(text.data()),
                                       int32_t(text.size()), bytes.data(), int32_t(bytes.size()),
                                       &status);
  EXPECT_TRUE(U_SUCCESS(status));
  text.truncate(length);
  return text;
}

// The characters of text, one at a time, that windows-31j cannot encode.
QString unencodable(const QString &text) {
  const Converter converter = windows31j();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  QString bad;
  char bytes[8];
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter.get(), bytes, sizeof bytes,
                    reinterpret_cast<const UChar *>(text.utf16() + i), int32_t(length), &status);
    if (U_FAILURE(status)) bad += text.mid(i, length);
    i += length - 1;
  }
  return bad;
}

TEST(ConvertCp932, EveryConversionOfEveryCharacterStaysEncodable) {
  KOROMI_CORPUS_BYTES(bytes, "cp932-every-char.txt");
  const QString every = decode(bytes);
  ASSERT_TRUE(unencodable(every).isEmpty());
  for (Conversion c : {Conversion::Lower, Conversion::Upper, Conversion::Katakana,
                       Conversion::Narrow, Conversion::Wide}) {
    EXPECT_EQ(unencodable(convertText(every, c)).toStdString(), "") << int(c);
  }
  // The hiragana of ヴ ヵ ヶ are asked for by name, though the code page
  // lacks them; saving reports them.
  EXPECT_EQ(unencodable(toHiragana(every)), u"ゔゕゖ"_qs);
}

}  // namespace
}  // namespace koromi::editing
