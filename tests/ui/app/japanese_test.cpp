/*
 * Looks for English left in Qt's own dialogs once the Japanese translations are installed. Some
 * tests ask Qt for single texts. The others open whole dialogs, gather their texts with
 * readableTexts and let englishLeftIn pick out known English words. An empty result means that
 * nothing was found. Each test installs the translations itself before it builds a dialog, so it
 * can run alone.
 */
#include "ui/app/japanese.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ui/app/fontdialog.h"
#include "ui/app/qtdialogs.h"

namespace koromi::app {
namespace {

TEST(Japanese, QtsOwnButtonsSpeakJapanese) {
  ASSERT_TRUE(installJapaneseTranslations(*QCoreApplication::instance()));
  QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // Only the beginning is compared, as a shortcut letter may follow the word.
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
  EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")));
}

TEST(Japanese, FileDialogsNameFoldersAndDrivesInJapanese) {
  installJapaneseTranslations(*QCoreApplication::instance());
  QFileIconProvider types;
  EXPECT_EQ(types.type(QFileInfo(QDir::tempPath())), QStringLiteral("ファイル フォルダー"));
  EXPECT_EQ(types.type(QFileInfo(QDir::rootPath())), QStringLiteral("ドライブ"));
}

// Everything a user can read in a dialog: captions, tips, list entries and
// the cells of its views as their delegates show them.
QStringList readableTexts(const QWidget &dialog) {
  QStringList texts{dialog.windowTitle()};
  // The search goes through all levels and takes hidden widgets too, so texts on a tab that is not
  // in front are read as well.
  for (const QWidget *widget : dialog.findChildren<QWidget *>()) {
    texts << widget->toolTip();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget)) texts << button->text();
    if (auto *label = qobject_cast<const QLabel *>(widget)) texts << label->text();
    if (auto *group = qobject_cast<const QGroupBox *>(widget)) texts << group->title();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget)) texts << edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
      for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (auto *tabs = qobject_cast<const QTabWidget *>(widget))
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    auto *view = qobject_cast<const QAbstractItemView *>(widget);
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model) continue;
    // The delegate turns a cell's value into the text on screen and may translate it, so its
    // answer counts and not the model's raw value. Other kinds of delegate fall back to the raw
    // value.
    auto *shown = qobject_cast<const QStyledItemDelegate *>(view->itemDelegate());
    // Just the rows directly under the view's root are read; children of a tree's rows are not.
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
      for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
        const QVariant cell = model->index(row, column, view->rootIndex()).data();
        texts << (shown ? shown->displayText(cell, QLocale()) : cell.toString());
      }
  }
  return texts;
}

// The English that Qt's dialogs were seen to show a Japanese user.
// Font family names are the fonts' own and stay as they are.
QString englishLeftIn(const QWidget &dialog) {
  // The word boundaries keep "Off" from matching inside a longer word such as "Office". Japanese
  // letters don't count as word characters here, so an English word directly beside them is still
  // found. The Japanese phrase stands outside the group and matches anywhere.
  static const QRegularExpression english(QStringLiteral(
      "\\b(Pages|Double Sided Printing|Off|Long side binding|Short side binding|Advanced|"
      "bytes|KiB|HTML|plain text document|Regular|Roman|Bold|Italic|AaBbYyZz|"
      "Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\b|"
      "平文テキストドキュメント"));
  // A text is excused only when the whole of it is a family name; a family name inside a longer
  // text does not excuse it.
  const QStringList families = QFontDatabase::families();
  QStringList found;
  for (const QString &text : readableTexts(dialog))
    if (text.contains(english) && !families.contains(text)) found << text;
  // Set this variable to print every text read, for instance to find words the pattern lacks.
  if (qEnvironmentVariableIsSet("KOROMI_SHOW_TEXTS")) qInfo() << readableTexts(dialog);
  return found.join(QStringLiteral(" | "));
}

TEST(Japanese, QtsDialogsLeaveNoEnglish) {
  installJapaneseTranslations(*QCoreApplication::instance());
  QPrinter printer;
  QPrintDialog print(&printer);
  QFontDialog font;
  const FontDialogPreset preset(font, {QFont().family(), 10.5f, false, false});
  QColorDialog colour;
  // A native dialog would have no Qt child widgets to read.
  colour.setOption(QColorDialog::DontUseNativeDialog);
  for (QDialog *dialog : std::initializer_list<QDialog *>{&print, &font, &colour}) {
    dialog->show();
    EXPECT_EQ(englishLeftIn(*dialog), QString()) << dialog->metaObject()->className();
    dialog->hide();
  }
}

TEST(Japanese, FileDialogNamesSizesAndTypesInJapanese) {
  installJapaneseTranslations(*QCoreApplication::instance());
  QStandardPaths::setTestModeEnabled(true);
  QTemporaryDir folder;
  // Different endings, and one name with none, give the type column several kinds of entry.
  for (const char *name : {"memo.txt", "table.csv", "picture.png", "notes"}) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 3000 bytes are more than 1024, so the size column has to use a larger unit than bytes.
    file.write(QByteArray(3000, 'a'));
  }
  // Stays non-empty until the list has been read, so the test fails if the dialog or its rows
  // never appear.
  QString english = QStringLiteral("not shown");
  // openFile returns only when its dialog closes, so the look inside is scheduled beforehand and
  // runs in the dialog's own event loop. reject() then ends that loop.
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog) return;
    const auto *details = dialog->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
    // The folder is read in the background; the texts are complete once all four files are listed.
    if (details && QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) == 4; }, 5000))
      english = englishLeftIn(*dialog);
    dialog->reject();
  });
  QtDialogs dialogs;
  dialogs.openFile(nullptr, {QStringLiteral("開く"), {QStringLiteral("すべて (*)")},
                             folder.filePath(QStringLiteral("memo.txt"))});
  EXPECT_EQ(english, QString());
}

TEST(Japanese, QuestionsEndInAFullWidthQuestionMark) {
  installJapaneseTranslations(*QCoreApplication::instance());
  // This must be Qt's source text to the letter, as it is the key of the lookup. An unknown key
  // comes back in English and fails the check.
  const char *replace = "%1 already exists.\nDo you want to replace it?";
  EXPECT_TRUE(QCoreApplication::translate("QFileDialog", replace).endsWith(QStringLiteral("か？")));
}

}  // namespace
}  // namespace koromi::app
