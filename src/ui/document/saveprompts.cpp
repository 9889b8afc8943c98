/*
 * Words the questions that come up around saving and turns the button pressed into a plain answer
 * for the caller. Each method builds its message from the path or the encoder's findings, shows it
 * through the dialog service over the owner window and changes no file itself. The helpers find
 * the line and the readable form of the character that a message names.
 */
#include "ui/document/saveprompts.h"

#include "ui/app/appconstants.h"
#include "ui/app/dialogservice.h"
#include "ui/findopen/displayname.h"

#include <QStringList>

namespace koromi::document {
namespace {

// A high surrogate without its partner, also at the very end of the text, is returned as its own
// unit value.
char32_t codePointAt(QStringView text, qsizetype pos) {
  const QChar c = text[pos];
  if (c.isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate())
    return QChar::surrogateToUcs4(c, text[pos + 1]);
  return c.unicode();
}

// あ becomes 「あ」(U+3042), while a tab, a space or a lone surrogate, which would not be visible in
// the message, gives only its code, such as U+0009.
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

app::MessagePrompt question(const QString &text, app::MsgIcon icon) {
  app::MessagePrompt prompt;
  prompt.text = text;
  prompt.title = app::APP_TITLE;
  prompt.icon = icon;
  prompt.buttons = app::MsgButtons::YesNo;
  // No is the default, so that a hasty Enter does not overwrite or alter anything.
  prompt.defaultButton = app::MsgAnswer::No;
  return prompt;
}

}  // namespace

bool SavePrompts::overwriteChangedFile(const QString &path) {
  const QString text = findopen::displayPath(path) + QStringLiteral("\n\nこのファイルは、開いた後（または前回保存した後）に"
                                             "別のプログラムによって変更されています。\n"
                                             "上書きして保存しますか？");
  return dialogs_.message(owner_, question(text, app::MsgIcon::Question)) == app::MsgAnswer::Yes;
}

bool SavePrompts::writeDespiteEncoding(QStringView text, const cp932::EncodeResult &encoded, TextForm form) {
  QStringList lines;
  // Both kinds of finding can occur together; each then adds its own paragraph, and the question
  // below names both treatments. A first position is read only when its count is above zero.
  if (encoded.unmappableCount > 0) {
    lines << QStringLiteral("%1 行目の文字 %2 は %3 で保存できません。\n"
                            "この文書には保存できない文字が %4 個あります。")
                 .arg(lineOf(text, encoded.firstUnmappablePos))
                 .arg(describeCharacter(codePointAt(text, encoded.firstUnmappablePos)))
                 .arg(textFormName(form == TextForm::Binary ? TextForm::Cp932 : form))
                 .arg(encoded.unmappableCount);
  }
  if (encoded.joiningCount > 0)
    lines << QStringLiteral("%1 行目にある、ファイルから読み込んだ不正なバイトは、そのまま書き込むと"
                            "後ろの文字とつながって別の文字として読み込まれます。\n"
                            "この文書にはそのようなバイトが %2 個あります。")
                 .arg(lineOf(text, encoded.firstJoiningPos))
                 .arg(encoded.joiningCount);
  QString ask;
  if (encoded.unmappableCount > 0 && encoded.joiningCount > 0)
    ask = QStringLiteral("保存できない文字は「?」に置き換え、不正なバイトはそのまま書き込んで保存しますか？");
  else if (encoded.unmappableCount > 0)
    ask = QStringLiteral("それぞれを「?」に置き換えて保存しますか？");
  else
    ask = QStringLiteral("そのまま書き込んで保存しますか？");
  const QString message = lines.join(u"\n") + QStringLiteral("\n\n") + ask +
                          QStringLiteral("\n「いいえ」を選ぶと保存を取りやめます。");
  return dialogs_.message(owner_, question(message, app::MsgIcon::Warning)) == app::MsgAnswer::Yes;
}

// Three answers, each said in the message: only one the user gives
// knowingly removes the copy.
DocumentQuestions::CopyChoice SavePrompts::askAboutInterruptedSave(const QString &path,
                                                                   const InterruptedSave &copy) {
  const QString holds =
      copy.kind == SaveCopyKind::OldContent
          ? QStringLiteral("控えには、上書きする前のこのファイルの内容が入っています。"
                           "ファイルは書き換えの途中で壊れているかもしれません。")
          : QStringLiteral("控えには、保存しようとした新しい内容が入っています（途中までのことがあります）。"
                           "ファイルは保存する前の内容のままです。");
  const QString text = findopen::displayPath(path) +
                       QStringLiteral("\n\nこのファイルの保存が途中で中断され、その控えが残っています：\n") +
                       findopen::displayPath(copy.copyPath) + QStringLiteral("\n\n") + holds +
                       QStringLiteral("\n\n「はい」：控えを別のウィンドウで開きます。"
                                      "控えは、このファイルを保存したときに削除されます。\n"
                                      "「いいえ」：控えを削除します。\n"
                                      "「キャンセル」：控えをそのまま残します。");
  app::MessagePrompt prompt = question(text, app::MsgIcon::Warning);
  // The buttons and the default that question() set are replaced: Cancel gives the third answer,
  // and Enter now opens the copy, which deletes nothing.
  prompt.buttons = app::MsgButtons::YesNoCancel;
  prompt.defaultButton = app::MsgAnswer::Yes;
  switch (dialogs_.message(owner_, prompt)) {
    case app::MsgAnswer::Yes: return CopyChoice::Open;
    case app::MsgAnswer::No: return CopyChoice::Remove;
    // Cancel, or any answer other than Yes and No, leaves the copy where it is.
    default: return CopyChoice::Keep;
  }
}

}  // namespace koromi::document
