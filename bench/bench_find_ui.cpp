// One click of the Find dialog's Find button on a 20 MB and a 100 MB Japanese
// document, finding the marker line near the end from the top, exactly and
// ignoring case, width and kana. "AfterKeystroke" types one character near
// the start before each click (not timed), so the click also pays for
// reading the text while the last edit stands at the other end of it.
//
//   bench_find_ui [benchmark flags]     (offscreen unless QT_QPA_PLATFORM is set)
#include <benchmark/benchmark.h>

#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "counting_dialogs.h"
#include "bench_document.h"
#include "ui/document/documentview.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "core/document/textfile.h"
#include "ui/search/frmsearch.h"
#include "widget_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace koromi;
using koromi::bench::document;
using koromi::bench::kMarker;

void typeOneCharacter(QWidget *view) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(view, &press);
}

void findClick(benchmark::State &state, bool exact, bool typeFirst) {
  const QString &text = document(state.range(0));
  bench::CountingDialogs dialogs;
  app::frmMain frame(dialogs);
  frame.resize(900, 700);
  frame.show();
  frame.Load();
  document::TextBox *box = frame.activeDocument()->txtEdit;
  document::DocumentText read{text, {}};
  box->load(read);
  frame.showSearch();
  auto *dialog = frame.findChild<search::frmSearch *>();
  dialog->txtSearch->setText(kMarker);
  dialog->chkKubetu->setChecked(exact);
  for (auto _ : state) {
    state.PauseTiming();
    box->setSelStart(1000);
    if (typeFirst) typeOneCharacter(box->view());
    dialog->chkTop->setChecked(true);
    QApplication::processEvents();
    state.ResumeTiming();
    dialog->cmdSearch->click();
    QApplication::processEvents();  // the view shows the match
  }
  if (dialogs.messages != 0 || box->SelText() != kMarker) state.SkipWithError("marker not found");
}

void BM_FindClick_Binary(benchmark::State &state) { findClick(state, true, false); }
void BM_FindClick_Text(benchmark::State &state) { findClick(state, false, false); }
void BM_FindClick_Binary_AfterKeystroke(benchmark::State &state) { findClick(state, true, true); }
void BM_FindClick_Text_AfterKeystroke(benchmark::State &state) { findClick(state, false, true); }

#define SIZES                                                             \
  ->Arg(koromi::bench::k20MB)->Arg(koromi::bench::k100MB)->Iterations(5) \
      ->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FindClick_Binary) SIZES;
BENCHMARK(BM_FindClick_Text) SIZES;
BENCHMARK(BM_FindClick_Binary_AfterKeystroke) SIZES;
BENCHMARK(BM_FindClick_Text_AfterKeystroke) SIZES;

}  // namespace

int main(int argc, char **argv) { return koromi::bench::runWidgetBenchmarks(argc, argv); }
