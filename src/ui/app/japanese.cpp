#include "app/japanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace koromi {

bool installJapaneseTranslations(QCoreApplication &app) {
  auto *qtJapanese = new QTranslator(&app);
  const bool found =
      qtJapanese->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (found) QCoreApplication::installTranslator(qtJapanese);
  return found;
}

}  // namespace koromi
