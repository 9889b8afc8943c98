#pragma once
// A started frame on the offscreen platform with scripted dialogs.

#include "ui/app/frmmain.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "scripteddialogs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace koromi::test {

class FrameTest : public ::testing::Test {
 public:
  // Lets queued events (window activation, deferred deletes) run.
  static void settle();

 protected:
  void SetUp() override;
  void TearDown() override;
  document::frmEdit *active() const { return frame->activeDocument(); }
  QString path(const QString &name) const { return dir.filePath(name); }
  static void writeFile(const QString &path, const QByteArray &bytes);
  static QByteArray readFile(const QString &path);
  // Opens a file through the Open command, answering its dialog.
  document::frmEdit *open(const QString &path, bool readOnly = false);

  ScriptedDialogs dialogs;
  std::unique_ptr<app::frmMain> frame;
  int programEnds = 0;
  QTemporaryDir dir;
};

}  // namespace koromi::test
