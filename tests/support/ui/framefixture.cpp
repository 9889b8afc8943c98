/*
 * Starts a main frame wired to scripted dialogs before each test and destroys it afterwards.
 * SetUp, TearDown and open() run settle(), so that pool work and queued events are through before
 * the test goes on.
 */
#include "framefixture.h"

#include "ui/document/filejob.h"

#include <QThreadPool>

#include <QApplication>
#include <QFile>

namespace koromi::test {

void FrameTest::SetUp() {
  ASSERT_TRUE(dir.isValid());
  frame = std::make_unique<app::frmMain>(dialogs);
  frame->onProgramEnd = [this] { ++programEnds; };
  frame->show();
  frame->Load();
  settle();
}

void FrameTest::TearDown() {
  if (frame) {
    // Cleared first, so destroying the frame cannot count as a program end.
    frame->onProgramEnd = nullptr;
    frame.reset();
  }
  settle();
}

void FrameTest::settle() {
  for (int i = 0; i < 3; ++i) {
    // A long open's window comes after its read; a save may take steps.
    document::FileJob::pool().waitForDone();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

void FrameTest::writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray FrameTest::readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

document::frmEdit *FrameTest::open(const QString &path, bool readOnly) {
  // Queued beforehand, because the command asks for its answer while it runs.
  dialogs.then(OpenAnswer{app::OpenFileAnswer{path, readOnly}});
  frame->edit().OpenDocument();
  settle();
  return active();
}

}  // namespace koromi::test
