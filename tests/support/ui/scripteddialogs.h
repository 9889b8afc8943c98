#pragma once
// A dialog service for tests: every prompt the program shows is answered
// from a script and recorded as the user would have seen it. A prompt that
// the script did not expect fails the test instead of blocking it.

#include "app/dialogservice.h"

#include <QColor>

#include <deque>
#include <optional>
#include <variant>
#include <vector>

namespace koromi::test {

struct OpenAnswer { std::optional<OpenFileAnswer> answer; };
struct SaveAnswer { std::optional<QString> path; };
struct MessageAnswer { MsgAnswer answer; };
struct PrintAnswer { bool accepted; };
struct PageSetupAnswer { bool accepted; };
struct FontAnswer { std::optional<FontChoice> font; };
struct ColorAnswer { std::optional<QColor> color; };

using Answer = std::variant<MessageAnswer, OpenAnswer, SaveAnswer, PrintAnswer, PageSetupAnswer,
                            FontAnswer, ColorAnswer>;

struct Shown {
  enum Kind { Message, Open, Save, Print, PageSetup, Font, Color } kind;
  MessagePrompt message;
  FileDialogRequest file;
  FontChoice font;
  QColor color;
};

class ScriptedDialogs final : public DialogService {
 public:
  ~ScriptedDialogs() override;

  // The answers to the next prompts, in the order they will be shown.
  ScriptedDialogs &then(Answer answer);
  ScriptedDialogs &message(MsgAnswer answer) { return then(MessageAnswer{answer}); }

  const std::vector<Shown> &shown() const { return shown_; }
  std::vector<MessagePrompt> messages() const;
  bool scriptDone() const { return script_.empty(); }

  MsgAnswer message(QWidget *owner, const MessagePrompt &prompt) override;
  std::optional<OpenFileAnswer> openFile(QWidget *owner, const FileDialogRequest &request) override;
  std::optional<QString> saveFile(QWidget *owner, const FileDialogRequest &request) override;
  bool printDialog(QWidget *owner, QPrinter &printer) override;
  bool pageSetup(QWidget *owner, QPrinter &printer) override;
  std::optional<FontChoice> font(QWidget *owner, const FontChoice &initial) override;
  std::optional<QColor> color(QWidget *owner, const QColor &initial) override;

 private:
  template <typename T>
  std::optional<T> next(const char *what, const QString &detail);

  std::deque<Answer> script_;
  std::vector<Shown> shown_;
};

}  // namespace koromi::test
