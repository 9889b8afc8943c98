#include "ui/view/startfont.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace koromi::view {
namespace {

QString japaneseMonospaceFamily() {
  const QStringList families = QFontDatabase::families();
  const QStringList preferred = {
      QStringLiteral("ＭＳ ゴシック"),     QStringLiteral("MS Gothic"),
      QStringLiteral("IPAGothic"),         QStringLiteral("IPAゴシック"),
      QStringLiteral("IPAexGothic"),       QStringLiteral("Noto Sans Mono CJK JP"),
      QStringLiteral("Source Han Code JP"), QStringLiteral("VL Gothic"),
      QStringLiteral("TakaoGothic")};
  for (const QString &family : preferred)
    if (families.contains(family)) return family;
  for (const QString &family : QFontDatabase::families(QFontDatabase::Japanese))
    if (QFontDatabase::isFixedPitch(family)) return family;
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  return japanese.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont).family()
                            : japanese.constFirst();
}

}  // namespace

QFont startFont() {
  static const QString family = japaneseMonospaceFamily();
  QFont font(family);
  font.setPointSizeF(11.25);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

// Qt's font database reads the same configuration through the same call;
// the library keeps the first one read and answers every later call from it.
std::jthread readFontConfigurationAhead() {
  return std::jthread([] { FcInit(); });
}

}  // namespace koromi::view
