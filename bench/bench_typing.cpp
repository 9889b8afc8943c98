// One keystroke near the start of a 20 MB and a 100 MB Japanese document in a
// document window, the repaint included: typing must cost the same whatever
// the document's size. Beside it, in the same run, the same keystroke in a
// bare QPlainTextEdit holding the same text.
//
//   bench_typing [benchmark flags]     (offscreen unless QT_QPA_PLATFORM is set)
#include <benchmark/benchmark.h>

#include "bench_document.h"
#include "document/documentview.h"
#include "document/textbox.h"
#include "document/textfile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

using koromi::bench::document;

void typeInto(QWidget *target, benchmark::State &state) {
  const QString letter = QStringLiteral("x");
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, letter);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, letter);
    QApplication::sendEvent(target, &release);
    target->repaint();
  }
}

void BM_Keystroke_TextBox(benchmark::State &state) {
  koromi::TextBox box;
  box.resize(900, 700);
  box.show();
  box.load(koromi::DocumentText{document(state.range(0)), {}});
  box.setSelStart(1000);
  QApplication::processEvents();
  typeInto(box.view(), state);
}

void BM_Peer_Keystroke_PlainTextEdit(benchmark::State &state) {
  QPlainTextEdit view;
  view.resize(900, 700);
  view.show();
  view.setPlainText(document(state.range(0)));
  QTextCursor c = view.textCursor();
  c.setPosition(1000);
  view.setTextCursor(c);
  QApplication::processEvents();
  typeInto(&view, state);
}

#define SIZES \
  ->Arg(koromi::bench::k20MB)->Arg(koromi::bench::k100MB)->Iterations(200)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Keystroke_TextBox) SIZES;
BENCHMARK(BM_Peer_Keystroke_PlainTextEdit) SIZES;

}  // namespace

int main(int argc, char **argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
