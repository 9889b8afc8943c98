#pragma once
// A dialog service for tests: every prompt the program shows is answered
// from a script and recorded as the user would have seen it. A prompt that
// the script did not expect fails the test instead of blocking it.

#include "ui/app/dialogservice.h"

#include <QColor>
#include <QPageRanges>

#include <deque>
#include <optional>
#include <variant>
#include <vector>

namespace koromi::test {

struct OpenAnswer { std::optional<app::OpenFileAnswer> answer; };
struct SaveAnswer { std::optional<QString> path; };
struct MessageAnswer { app::MsgAnswer answer; };
// `pages`: the page ranges chosen in the dialog, left in the printer.
struct PrintAnswer {
  bool accepted;
  std::optional<QPageRanges> pages = std::nullopt;
};
struct PageSetupAnswer { bool accepted; };
struct FontAnswer { std::optional<app::FontChoice> font; };
struct ColorAnswer { std::optional<QColor> color; };

using Answer = std::variant<MessageAnswer, OpenAnswer, SaveAnswer, PrintAnswer, PageSetupAnswer,
                            FontAnswer, ColorAnswer>;

struct Shown {
  enum Kind { Message, Open, Save, Print, PageSetup, Font, Color } kind;
  app::MessagePrompt message;
  app::FileDialogRequest file;
  app::FontChoice font;
  QColor color;
};

class ScriptedDialogs final : public app::DialogService {
 public:
  ~ScriptedDialogs() override;

  // The answers to the next prompts, in the order they will be shown.
  ScriptedDialogs &then(Answer answer);
  ScriptedDialogs &message(app::MsgAnswer answer) { return then(MessageAnswer{answer}); }

  const std::vector<Shown> &shown() const { return shown_; }
  std::vector<app::MessagePrompt> messages() const;
  bool scriptDone() const { return script_.empty(); }

  app::MsgAnswer message(QWidget *owner, const app::MessagePrompt &prompt) override;
  std::optional<app::OpenFileAnswer> openFile(QWidget *owner, const app::FileDialogRequest &request) override;
  std::optional<QString> saveFile(QWidget *owner, const app::FileDialogRequest &request) override;
  bool printDialog(QWidget *owner, QPrinter &printer) override;
  bool pageSetup(QWidget *owner, QPrinter &printer) override;
  std::optional<app::FontChoice> font(QWidget *owner, const app::FontChoice &initial) override;
  std::optional<QColor> color(QWidget *owner, const QColor &initial) override;

 private:
  template <typename T>
  std::optional<T> next(const char *what, const QString &detail);

  std::deque<Answer> script_;
  std::vector<Shown> shown_;
};

}  // namespace koromi::test
