#pragma once
// glibc's iconv(3) as the reference converter the tests hold the codecs
// against, and the way they write a text in a form.

#include <QByteArray>
#include <QString>

#include <iconv.h>

#include <optional>

namespace koromi::test {

class Iconv {
 public:
  Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv &) = delete;
  Iconv &operator=(const Iconv &) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted, or nothing when iconv rejects any of it.
  std::optional<QByteArray> convert(QByteArrayView in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    QByteArray out(4 * in.size() + 16, '\0');
    char *src = const_cast<char *>(in.data());
    char *dst = out.data();
    size_t srcLeft = size_t(in.size()), dstLeft = size_t(out.size());
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == size_t(-1)) return std::nullopt;
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
  }

 private:
  iconv_t cd_;
};

// The text in a charset that iconv knows, or an empty array.
inline QByteArray encodedAs(const QString &text, const char *charset) {
  Iconv to(charset, "UTF-8");
  return to.ok() ? to.convert(text.toUtf8()).value_or(QByteArray()) : QByteArray();
}

// Bytes read by iconv, as UTF-16 text; nothing where it rejects them.
inline std::optional<QString> decodedFrom(QByteArrayView bytes, Iconv &from) {
  const std::optional<QByteArray> utf16 = from.convert(bytes);
  if (!utf16) return std::nullopt;
  return QString(reinterpret_cast<const QChar *>(utf16->constData()), utf16->size() / 2);
}

}  // namespace koromi::test
