/*
 * Answers the program's dialogs from a queue instead of opening windows. Tests queue answers with
 * then(); each prompt override first records what it was asked in shown_, then has next() take the
 * front answer, and turns a missing or wrong one into the result of a cancelled dialog.
 */
#include "scripteddialogs.h"

#include <QPrinter>

#include <gtest/gtest.h>

namespace koromi::test {

// An answer left over fails the test too, as a prompt that should have come did not.
ScriptedDialogs::~ScriptedDialogs() {
  EXPECT_TRUE(script_.empty()) << script_.size() << " scripted answers were never asked for";
}

ScriptedDialogs &ScriptedDialogs::then(Answer answer) {
  script_.push_back(std::move(answer));
  return *this;
}

std::vector<app::MessagePrompt> ScriptedDialogs::messages() const {
  std::vector<app::MessagePrompt> list;
  for (const Shown &s : shown_)
    if (s.kind == Shown::Message) list.push_back(s.message);
  return list;
}

// Takes the front answer only if its type fits the prompt. A mismatch leaves it in place: a
// message box that meets a SaveAnswer fails the test, and the SaveAnswer stays for a later save
// dialog.
template <typename T>
std::optional<T> ScriptedDialogs::next(const char *what, const QString &detail) {
  if (script_.empty() || !std::holds_alternative<T>(script_.front())) {
    ADD_FAILURE() << "unexpected " << what << ": " << detail.toStdString();
    return std::nullopt;
  }
  Answer front = std::move(script_.front());
  script_.pop_front();
  return std::get<T>(std::move(front));
}

app::MsgAnswer ScriptedDialogs::message(QWidget *, const app::MessagePrompt &prompt) {
  shown_.push_back({Shown::Message, prompt, {}, {}, {}});
  const auto answer = next<MessageAnswer>("message box", prompt.text);
  return answer ? answer->answer : app::MsgAnswer::Cancel;
}

std::optional<app::OpenFileAnswer> ScriptedDialogs::openFile(QWidget *, const app::FileDialogRequest &request) {
  shown_.push_back({Shown::Open, {}, request, {}, {}});
  const auto answer = next<OpenAnswer>("open dialog", request.title);
  // Either no fitting answer or an answer holding nothing, the scripted cancel, comes out as
  // nullopt.
  return answer ? answer->answer : std::nullopt;
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget *, const app::FileDialogRequest &request) {
  shown_.push_back({Shown::Save, {}, request, {}, {}});
  const auto answer = next<SaveAnswer>("save dialog", request.title);
  return answer ? answer->path : std::nullopt;
}

bool ScriptedDialogs::printDialog(QWidget *, QPrinter &printer) {
  shown_.push_back({Shown::Print, {}, {}, {}, {}});
  const auto answer = next<PrintAnswer>("print dialog", {});
  // Only scripted ranges touch the printer; without them its settings stay as the caller made
  // them.
  if (answer && answer->pages) {
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(*answer->pages);
  }
  return answer && answer->accepted;
}

bool ScriptedDialogs::pageSetup(QWidget *, QPrinter &) {
  shown_.push_back({Shown::PageSetup, {}, {}, {}, {}});
  const auto answer = next<PageSetupAnswer>("page setup dialog", {});
  return answer && answer->accepted;
}

std::optional<app::FontChoice> ScriptedDialogs::font(QWidget *, const app::FontChoice &initial) {
  shown_.push_back({Shown::Font, {}, {}, initial, {}});
  const auto answer = next<FontAnswer>("font dialog", initial.name);
  return answer ? answer->font : std::nullopt;
}

std::optional<QColor> ScriptedDialogs::color(QWidget *, const QColor &initial) {
  shown_.push_back({Shown::Color, {}, {}, {}, initial});
  const auto answer = next<ColorAnswer>("colour dialog", initial.name());
  return answer ? answer->color : std::nullopt;
}

}  // namespace koromi::test
