// Replace All through the Replace dialog on a 20 MB and a 100 MB Japanese
// document (10 M and 50 M UTF-16 units; "e" occurs about 1.1 million times in
// the larger one): the click reads the text box, computes every replacement
// in one pass and applies them as one edit. Beside it, in the same run, the
// same text handed whole to a bare QPlainTextEdit, and Qt's own
// QString::replace, so the click can be set against what the view and the
// string copy cost on their own.
//
//   bench_replace_ui [benchmark flags]     (offscreen unless QT_QPA_PLATFORM is set)
#include <benchmark/benchmark.h>

#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "counting_dialogs.h"
#include "bench_document.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "core/document/textfile.h"
#include "core/editing/convert.h"
#include "ui/search/frmreplace.h"
#include "widget_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace koromi;
using koromi::bench::document;

void replaceAllClickIn(benchmark::State &state, const QString &text, const QString &search,
                       const QString &replacement, bool exact) {
  bench::CountingDialogs dialogs;
  app::frmMain frame(dialogs);
  frame.resize(900, 700);
  frame.show();
  frame.Load();
  document::frmEdit *doc = frame.activeDocument();
  frame.showReplace();
  auto *dialog = frame.findChild<search::frmReplace *>();
  dialog->txtSearch->setText(search);
  dialog->txtReplace->setText(replacement);
  dialog->chkKubetu->setChecked(exact);
  for (auto _ : state) {
    state.PauseTiming();
    document::DocumentText read{text, {}};
    doc->txtEdit->load(read);
    dialog->chkTop->setChecked(true);
    QApplication::processEvents();
    state.ResumeTiming();
    dialog->cmdReplaceAll->click();
    QApplication::processEvents();  // the view lays out and paints the change
  }
  if (dialogs.messages != int(state.iterations())) state.SkipWithError("end message not shown once");
  state.counters["length"] = double(doc->txtEdit->Text().size());
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void replaceAllClick(benchmark::State &state, const QString &search, const QString &replacement,
                     bool exact) {
  replaceAllClickIn(state, document(state.range(0)), search, replacement, exact);
}

// The document in half-width form: ﾊﾟｯｹｰｼﾞ, its voiced kana each a kana and a mark.
void BM_ReplaceAllClick_Text_Halfwidth_Package(benchmark::State &state) {
  static std::map<qsizetype, QString> documents;
  QString &text = documents[state.range(0)];
  if (text.isEmpty()) text = editing::toNarrow(document(state.range(0)));
  replaceAllClickIn(state, text, QStringLiteral("ぱっけーじ"), QStringLiteral("パッケージ群"), false);
}

void BM_ReplaceAllClick_Binary_e(benchmark::State &state) {
  replaceAllClick(state, QStringLiteral("e"), QStringLiteral("E"), true);
}
void BM_ReplaceAllClick_Text_e(benchmark::State &state) {
  replaceAllClick(state, QStringLiteral("e"), QStringLiteral("ｅ"), false);
}
void BM_ReplaceAllClick_Text_Package(benchmark::State &state) {
  replaceAllClick(state, QStringLiteral("ぱっけーじ"), QStringLiteral("パッケージ群"), false);
}

// Peer: the replaced text put into a bare QPlainTextEdit in one go.
void BM_Peer_PlainTextEdit_SetPlainText(benchmark::State &state) {
  QString replaced = document(state.range(0));
  replaced.replace(u'e', u'E');
  QPlainTextEdit view;
  view.resize(900, 700);
  view.show();
  for (auto _ : state) {
    state.PauseTiming();
    view.clear();
    QApplication::processEvents();
    state.ResumeTiming();
    view.setPlainText(replaced);
    QApplication::processEvents();
  }
  state.SetBytesProcessed(state.iterations() * replaced.size() * 2);
}

// Peer: Qt's own exact replacement on a copy of the string, no view at all.
void BM_Peer_QStringReplace_e(benchmark::State &state) {
  const QString &text = document(state.range(0));
  for (auto _ : state) {
    QString copy = text;
    copy.replace(QStringLiteral("e"), QStringLiteral("E"));
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

#define SIZES                                                             \
  ->Arg(koromi::bench::k20MB)->Arg(koromi::bench::k100MB)->Iterations(3) \
      ->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReplaceAllClick_Binary_e) SIZES;
BENCHMARK(BM_ReplaceAllClick_Text_e) SIZES;
BENCHMARK(BM_ReplaceAllClick_Text_Package) SIZES;
BENCHMARK(BM_ReplaceAllClick_Text_Halfwidth_Package) SIZES;
BENCHMARK(BM_Peer_PlainTextEdit_SetPlainText) SIZES;
BENCHMARK(BM_Peer_QStringReplace_e) SIZES;

}  // namespace

int main(int argc, char **argv) { return koromi::bench::runWidgetBenchmarks(argc, argv); }
