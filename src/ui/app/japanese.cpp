/*
 * Makes Qt's built-in texts appear in Japanese by installing two translators on the application.
 * One is Qt's own catalogue, loaded from Qt's translations directory; the other answers from a
 * small table keyed by context and source text. The table goes in second because Qt asks the
 * latest translator first. Both are children of the application and live as long as it does.
 */
#include "ui/app/japanese.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace koromi::app {
namespace {

using Key = std::pair<QByteArray, QByteArray>;  // (context, source text)

// What Qt's Japanese catalogue leaves in English, or says with a half-width
// question mark.
const QHash<Key, QString> &missingWords() {
  // A key must equal Qt's source string exactly, including "&", "\n" and "%1"; one that differs is
  // simply not found.
  static const QHash<Key, QString> words{
      {{"QAbstractFileIconProvider", "Folder"}, QStringLiteral("ファイル フォルダー")},
      {{"QAbstractFileIconProvider", "Drive"}, QStringLiteral("ドライブ")},
      {{"QAbstractFileIconProvider", "Shortcut"}, QStringLiteral("ショートカット")},
      {{"QAbstractFileIconProvider", "Unknown"}, QStringLiteral("不明")},
      {{"QPrintSettingsOutput", "Pages"}, QStringLiteral("ページ指定")},
      {{"QPrintSettingsOutput",
        "Specify pages or ranges separated by commas. Ranges are specified by two numbers "
        "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9."},
       QStringLiteral("ページまたは範囲をコンマで区切って指定します。範囲は 2 つの番号を"
                      "ハイフンでつなぎます。例: 3,5-7,9 と指定すると 3、5、6、7、9 ページを"
                      "印刷します。")},
      {{"QPrintSettingsOutput", "Double Sided Printing"}, QStringLiteral("両面印刷")},
      {{"QPrintSettingsOutput", "Off"}, QStringLiteral("しない")},
      {{"QPrintSettingsOutput", "Long side binding"}, QStringLiteral("長辺とじ")},
      {{"QPrintSettingsOutput", "Short side binding"}, QStringLiteral("短辺とじ")},
      {{"QPrintPropertiesWidget", "Advanced"}, QStringLiteral("詳細設定")},
      {{"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them."},
       QStringLiteral("競合しているオプションがあります。設定を直してください。")},
      {{"QColorDialog", "&HTML:"}, QStringLiteral("カラーコード(&H):")},
      {{"QFileDialog", "%1 already exists.\nDo you want to replace it?"},
       QStringLiteral("%1 は既に存在します。\n置き換えますか？")},
      {{"QFileDialog", "Are you sure you want to delete '%1'?"},
       QStringLiteral("'%1' を削除しますか？")},
      {{"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?"},
       QStringLiteral("'%1' は書き込みが禁止されています。\nそれでも削除しますか？")}};
  return words;
}

// Installed after Qt's catalogue, so it is asked first; what it does not know
// falls through to Qt's.
class MissingWords : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char *context, const char *sourceText, const char *,
                    int) const override {
    // A miss gives a null QString, which tells Qt to ask the next translator; an empty but
    // non-null one would count as a translation.
    return missingWords().value(Key(context, sourceText));
  }
  // The base class calls itself empty when no catalogue has been loaded, and Qt then sends no
  // language change on installing it; the words here come from the table instead.
  bool isEmpty() const override { return false; }
};

}  // namespace

bool installJapaneseTranslations(QCoreApplication &app) {
  auto *qtJapanese = new QTranslator(&app);
  const bool found =
      qtJapanese->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (found) QCoreApplication::installTranslator(qtJapanese);
  // Installed even when Qt's catalogue was not found, so the table's words still apply; the return
  // value speaks of the catalogue alone.
  QCoreApplication::installTranslator(new MissingWords(&app));
  return found;
}

}  // namespace koromi::app
