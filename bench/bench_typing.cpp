// One keystroke near the start of a 20 MB and a 100 MB Japanese document in a
// document window, the repaint included: typing must cost the same whatever
// the document's size. Beside it, in the same run, the same keystroke in a
// bare QPlainTextEdit holding the same text.
//
// The first key of a text as a file's reader gives it (50 MB of ASCII lines,
// 50 MB of CP932 prose, and 2 MB of that prose in one line, each near its
// start, in its middle and at its end), beside the first key in a bare
// QPlainTextEdit given the same text: the `first_ms` counter (wall clock)
// and `first_cpu_ms` (the thread's processor time). The key comes
// at once after the caret was put there, or after it rested there for a
// moment, as a hand rests between a click and the first key.
//
//   bench_typing [benchmark flags]     (offscreen unless QT_QPA_PLATFORM is set)
#include <benchmark/benchmark.h>

#include "ui/app/frmmain.h"
#include "ui/app/qtdialogs.h"
#include "bench_document.h"
#include "ui/document/documentview.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "core/document/textfile.h"
#include "widget_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <ctime>

namespace {

using koromi::bench::document;

void typeOnce(QWidget *target) {
  const QString letter = QStringLiteral("x");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, letter);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, letter);
  QApplication::sendEvent(target, &release);
  target->repaint();
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The first keystroke after the load is reported apart: it may make room.
// Its processor time is reported too, which a busy machine's scheduling
// leaves out.
void typeInto(QWidget *target, benchmark::State &state) {
  QElapsedTimer first;
  const double cpuBefore = threadCpuMs();
  first.start();
  typeOnce(target);
  state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
  state.counters["first_cpu_ms"] = threadCpuMs() - cpuBefore;
  for (auto _ : state) typeOnce(target);
}

// In a document window, so that every handler of a change runs too.
void BM_Keystroke_DocumentWindow(benchmark::State &state) {
  koromi::app::QtDialogs dialogs;  // none is shown
  koromi::app::frmMain frame(dialogs);
  frame.resize(900, 700);
  frame.show();
  frame.Load();
  koromi::document::TextBox *box = frame.activeDocument()->txtEdit;
  koromi::document::DocumentText read{document(state.range(0)), {}};
  box->load(read);
  box->setSelStart(1000);
  QApplication::processEvents();
  typeInto(box->view(), state);
}

// The file's bytes: 50 MB of ASCII lines (0), of the corpus prose (1), or
// 2 MB of the prose with its line breaks made spaces (2; more would take the
// bare peer minutes to lay out).
QByteArray fileBytes(int kind) {
  constexpr qsizetype Size = 50'000'000;
  if (kind == 1) return koromi::bench::proseBytes(Size);
  if (kind == 2) return koromi::bench::proseBytes(2'000'000).replace("\r\n", "  ");
  QByteArray line(78, 'a');
  line.append("\r\n");
  return line.repeated(Size / line.size());
}

qsizetype placeIn(qsizetype size, int where) {
  return where == 0 ? 1000 : where == 1 ? size / 2 : size;
}

// The events of a moment's rest (1), or only those waiting now (0).
void rest(int resting) {
  QElapsedTimer rested;
  rested.start();
  do QApplication::processEvents();
  while (resting && rested.elapsed() < 300);
}

void BM_FirstKey_ReadText(benchmark::State &state) {
  koromi::app::QtDialogs dialogs;
  koromi::app::frmMain frame(dialogs);
  frame.resize(900, 700);
  frame.show();
  frame.Load();
  koromi::document::TextBox *box = frame.activeDocument()->txtEdit;
  {
    koromi::document::DocumentText read = koromi::document::decodeDocumentBytes(fileBytes(int(state.range(0))));
    box->load(read);
  }
  box->setSelStart(placeIn(box->view()->buffer().size(), int(state.range(1))));
  rest(int(state.range(2)));
  typeInto(box->view(), state);
}

void BM_Peer_FirstKey_PlainTextEdit(benchmark::State &state) {
  QPlainTextEdit view;
  view.resize(900, 700);
  view.show();
  view.setPlainText(koromi::document::decodeDocumentBytes(fileBytes(int(state.range(0)))).text);
  QTextCursor c = view.textCursor();
  c.setPosition(int(placeIn(view.document()->characterCount() - 1, int(state.range(1)))));
  view.setTextCursor(c);
  rest(int(state.range(2)));
  typeInto(&view, state);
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
BENCHMARK(BM_Keystroke_DocumentWindow) SIZES;
BENCHMARK(BM_Peer_Keystroke_PlainTextEdit) SIZES;
// {ASCII, Japanese, one line} x {near the start, the middle, the end} x {at once, after a rest}
#define FIRST_KEYS \
  ->ArgsProduct({{0, 1, 2}, {0, 1, 2}, {0, 1}})->Iterations(20)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_FirstKey_ReadText) FIRST_KEYS;
BENCHMARK(BM_Peer_FirstKey_PlainTextEdit) FIRST_KEYS;

}  // namespace

int main(int argc, char **argv) { return koromi::bench::runWidgetBenchmarks(argc, argv); }
