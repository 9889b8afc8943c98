#pragma once
// A started frame whose process runs in a temporary folder, with helpers
// for the find-and-open dialog. Every prompt may run a hook before its
// scripted answer is given, so a test can change the disk while a message
// is open (a medium inserted before Retry) or look at the pointer.

#include "framefixture.h"

#include "ui/findopen/filelistbox.h"
#include "ui/findopen/folderlistbox.h"
#include "ui/findopen/frmsearchopen.h"

#include <QDir>

#include <functional>

namespace koromi::test {

class HookedDialogs final : public app::DialogService {
 public:
  explicit HookedDialogs(ScriptedDialogs &script) : script_(script) {}
  std::function<void(const app::MessagePrompt &)> beforeAnswer;

  app::MsgAnswer message(QWidget *owner, const app::MessagePrompt &prompt) override {
    if (beforeAnswer) beforeAnswer(prompt);
    return script_.message(owner, prompt);
  }
  std::optional<app::OpenFileAnswer> openFile(QWidget *o, const app::FileDialogRequest &r) override { return script_.openFile(o, r); }
  std::optional<QString> saveFile(QWidget *o, const app::FileDialogRequest &r) override { return script_.saveFile(o, r); }
  bool printDialog(QWidget *o, QPrinter &p) override { return script_.printDialog(o, p); }
  bool pageSetup(QWidget *o, QPrinter &p) override { return script_.pageSetup(o, p); }
  std::optional<app::FontChoice> font(QWidget *o, const app::FontChoice &f) override { return script_.font(o, f); }
  std::optional<QColor> color(QWidget *o, const QColor &c) override { return script_.color(o, c); }

 private:
  ScriptedDialogs &script_;
};

class FindOpenTest : public FrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The dialog through the frame's command, and the open instance.
  findopen::frmSearchOpen *show();
  findopen::frmSearchOpen *dialog() const;
  // A real mouse click on the folder list's entry for folder; the lists
  // are full when it returns.
  void clickEntry(findopen::FolderListBox *list, const QString &folder) const;
  // Runs the event loop until the open dialog's lists are full.
  void settleLists() const;
  void makeFolder(const QString &name) const { ASSERT_TRUE(QDir(base).mkpath(name)); }
  QString at(const QString &name) const { return base + u'/' + name; }
  // Lets go of the searching threads that a test holds in a hook.
  virtual void releaseHooks() {}

  HookedDialogs hooked{dialogs};
  QString base;  // the temporary folder, the process's current folder
  QString savedCurrent;
};

}  // namespace koromi::test
