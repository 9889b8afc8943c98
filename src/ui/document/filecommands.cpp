// Open, Save, Save As and the writing of a document's file.
#include "app/appconstants.h"
#include "app/commondialog.h"
#include "app/dialogservice.h"
#include "app/frmmain.h"
#include "app/mdledit.h"
#include "document/frmedit.h"
#include "document/textbox.h"
#include "document/textfile.h"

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
  const QString text = document.txtEdit->Text();
  const cp932::EncodeResult encoded = document::encodeDocumentText(text, document.txtEdit->altForms());
  if (encoded.unmappableCount > 0) {
    app::MessagePrompt prompt;
    prompt.title = app::APP_TITLE;
    prompt.icon = app::MsgIcon::Warning;
    prompt.buttons = app::MsgButtons::YesNo;
    prompt.defaultButton = app::MsgAnswer::No;
    prompt.text =
        QStringLiteral("%1 行目の文字 %2 は Shift-JIS で保存できません。\n"
                       "この文書には保存できない文字が %3 個あります。\n\n"
                       "それぞれを「?」に置き換えて保存しますか？\n"
                       "「いいえ」を選ぶと保存を取りやめます。")
            .arg(lineOf(text, encoded.firstUnmappablePos))
            .arg(describeCharacter(codePointAt(text, encoded.firstUnmappablePos)))
            .arg(encoded.unmappableCount);
    if (dialogs_.message(&frame_, prompt) != app::MsgAnswer::Yes) return false;
  }
  const document::WriteResult written = document::writeFileAtomically(path, encoded.bytes);
  if (!written.ok) {
    tellFileError(QStringLiteral("ファイルを保存できませんでした。"), path, written.error.reason);
    return false;
  }
  document.txtEdit->Tag.clear();
  return true;
}

}  // namespace koromi::app
