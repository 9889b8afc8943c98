// Open, Save, Save As and the writing of a document's file.
#include "ui/app/appconstants.h"
#include "ui/app/commondialog.h"
#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "ui/app/mdledit.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "core/document/textfile.h"

#include <QStringList>

namespace koromi::app {
namespace {

const QString FILE_TYPES = QStringLiteral(
    "ﾃｷｽﾄﾌｧｲﾙ(*.txt,*.ini)|*.txt;*.ini|HTMLﾌｧｲﾙ(*.htm)|*.htm|すべてのﾌｧｲﾙ(*.*)|*.*");

char32_t codePointAt(QStringView text, qsizetype pos) {
  const QChar c = text[pos];
  if (c.isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate())
    return QChar::surrogateToUcs4(c, text[pos + 1]);
  return c.unicode();
}

QString describeCharacter(char32_t c) {
  const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
  const bool shown = !QChar::isSurrogate(c) && QChar::isPrint(c) && !QChar::isSpace(c);
  return shown ? QStringLiteral("「%1」(%2)").arg(QString::fromUcs4(&c, 1), code) : code;
}

qsizetype lineOf(QStringView text, qsizetype pos) {
  qsizetype line = 1;
  for (qsizetype i = 0; i + 1 < pos; ++i)
    if (text[i] == u'\r' && text[i + 1] == u'\n') ++line;
  return line;
}

// Asks before overwriting a file that another program changed since this
// window read or wrote it; whether to write.
bool confirmOverwriteOfChangedFile(app::DialogService &dialogs, QWidget *owner,
                                   const document::frmEdit &document, const QString &path) {
  // Only the file this window read or wrote can have been changed since.
  if (!document.fileStamp || path != document.stampedPath) return true;
  if (document::fileStillMatches(path, *document.fileStamp)) return true;
  app::MessagePrompt prompt;
  prompt.title = app::APP_TITLE;
  prompt.icon = app::MsgIcon::Question;
  prompt.buttons = app::MsgButtons::YesNo;
  prompt.defaultButton = app::MsgAnswer::No;
  prompt.text = path + QStringLiteral("\n\nこのファイルは、開いた後（または前回保存した後）に"
                                      "別のプログラムによって変更されています。\n"
                                      "上書きして保存しますか？");
  return dialogs.message(owner, prompt) == app::MsgAnswer::Yes;
}

// Asks about characters the file's form cannot hold and kept invalid bytes
// that would change when written; whether to save anyway.
bool confirmUnsavableCharacters(app::DialogService &dialogs, QWidget *owner, const QString &text,
                                const cp932::EncodeResult &encoded, document::TextForm form) {
  if (encoded.unmappableCount == 0 && encoded.joiningCount == 0) return true;
  QStringList lines;
  if (encoded.unmappableCount > 0) {
    lines << QStringLiteral("%1 行目の文字 %2 は %3 で保存できません。\n"
                            "この文書には保存できない文字が %4 個あります。")
                 .arg(lineOf(text, encoded.firstUnmappablePos))
                 .arg(describeCharacter(codePointAt(text, encoded.firstUnmappablePos)))
                 .arg(document::textFormName(form == document::TextForm::Binary ? document::TextForm::Cp932 : form))
                 .arg(encoded.unmappableCount);
  }
  if (encoded.joiningCount > 0)
    lines << QStringLiteral("%1 行目にある、ファイルから読み込んだ不正なバイトは、そのまま書き込むと"
                            "後ろの文字とつながって別の文字として読み込まれます。\n"
                            "この文書にはそのようなバイトが %2 個あります。")
                 .arg(lineOf(text, encoded.firstJoiningPos))
                 .arg(encoded.joiningCount);
  QString question;
  if (encoded.unmappableCount > 0 && encoded.joiningCount > 0)
    question = QStringLiteral("保存できない文字は「?」に置き換え、不正なバイトはそのまま書き込んで保存しますか？");
  else if (encoded.unmappableCount > 0)
    question = QStringLiteral("それぞれを「?」に置き換えて保存しますか？");
  else
    question = QStringLiteral("そのまま書き込んで保存しますか？");
  app::MessagePrompt prompt;
  prompt.title = app::APP_TITLE;
  prompt.icon = app::MsgIcon::Warning;
  prompt.buttons = app::MsgButtons::YesNo;
  prompt.defaultButton = app::MsgAnswer::No;
  prompt.text = lines.join(u"\n") + QStringLiteral("\n\n") + question +
                QStringLiteral("\n「いいえ」を選ぶと保存を取りやめます。");
  return dialogs.message(owner, prompt) == app::MsgAnswer::Yes;
}

}  // namespace

void app::mdlEdit::OpenDocument() {
  app::CommonDialog &dialog = frame_.CommonDialog1;
  dialog.CancelError = true;
  dialog.Flags = cdl::FileMustExist;
  dialog.Filter = FILE_TYPES;
  dialog.DialogTitle = QStringLiteral("テキストファイルを開く");
  dialog.FileName.clear();
  if (!dialog.ShowOpen()) return;
  document::frmEdit *document = OpenFile(dialog.FileName);
  if (document && (dialog.Flags & cdl::ReadOnly)) document->txtEdit->setLocked(true);
}

document::frmEdit *app::mdlEdit::OpenFile(const QString &path) {
  strOpenPath = path;
  document::frmEdit *document = NewDocument();
  strOpenPath.clear();
  return document;
}

bool app::mdlEdit::SaveDocument(document::frmEdit &document) {
  if (document.Caption() == app::UNTITLED_CAPTION) return SaveDocumentAs(document);
  return WriteDocumentFile(document, document.Caption());
}

bool app::mdlEdit::SaveDocumentAs(document::frmEdit &document) {
  app::CommonDialog &dialog = frame_.CommonDialog1;
  dialog.CancelError = true;
  dialog.Flags = cdl::OverwritePrompt | cdl::HideReadOnly | cdl::PathMustExist;
  dialog.Filter = FILE_TYPES;
  dialog.DialogTitle = QStringLiteral("テキストファイルの保存");
  if (document.Caption() != app::UNTITLED_CAPTION) dialog.FileName = document.Caption();
  if (!dialog.ShowSave()) return false;
  const QString previous = document.Caption();
  const QString path = dialog.FileName;  // taken as chosen: no extension is added
  document.setCaption(path);
  if (WriteDocumentFile(document, path)) return true;
  document.setCaption(previous);
  return false;
}

bool app::mdlEdit::WriteDocumentFile(document::frmEdit &document, const QString &path) {
  if (!confirmOverwriteOfChangedFile(dialogs_, &frame_, document, path)) return false;
  const QString text = document.txtEdit->Text();
  // An unedited binary file goes back as it was read: its text stands for
  // bytes that no encoding gives back (lone CRs gain an LF on reading).
  const bool asRead = !document.binaryBytes.isEmpty();
  const cp932::EncodeResult encoded =
      asRead ? cp932::EncodeResult{document.binaryBytes}
             : document::encodeDocumentText(text, document.fileFormat, document.txtEdit->altForms());
  if (!confirmUnsavableCharacters(dialogs_, &frame_, text, encoded, document.fileFormat.form)) return false;
  const document::WriteResult written = document::writeFileSafely(path, encoded.bytes);
  if (!written.ok) {
    tellFileError(QStringLiteral("ファイルを保存できませんでした。"), path, written.error.reason);
    return false;
  }
  document.fileStamp = written.stamp;
  document.stampedPath = path;
  document.txtEdit->Tag.clear();
  return true;
}

}  // namespace koromi::app
