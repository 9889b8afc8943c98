#include "app/japanese.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace koromi::app {
namespace {

// Words of Qt's file dialogs that Qt's Japanese catalogue leaves in English:
// the type column names folders, drives and links with them.
class FileTypeWords : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char *context, const char *sourceText, const char *,
                    int) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const QHash<QByteArray, QString> words{
        {"Folder", QStringLiteral("ファイル フォルダー")},
        {"Drive", QStringLiteral("ドライブ")},
        {"Shortcut", QStringLiteral("ショートカット")},
        {"Unknown", QStringLiteral("不明")}};
    return words.value(QByteArray(sourceText));
  }
};

}  // namespace

bool installJapaneseTranslations(QCoreApplication &app) {
  QCoreApplication::installTranslator(new FileTypeWords(&app));
  auto *qtJapanese = new QTranslator(&app);
  const bool found =
      qtJapanese->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (found) QCoreApplication::installTranslator(qtJapanese);
  return found;
}

}  // namespace koromi::app
