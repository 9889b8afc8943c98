#include "ui/findopen/frmsearchopen.h"

#include "ui/app/appconstants.h"
#include "ui/app/dialogplacement.h"
#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "ui/app/twips.h"
#include "core/document/textfile.h"
#include "core/findopen/contentsearch.h"
#include "ui/findopen/displayname.h"
#include "ui/findopen/filelistbox.h"
#include "ui/findopen/folderlistbox.h"
#include "ui/findopen/frameclosewatch.h"
#include "ui/findopen/searchjob.h"
#include "core/document/pathbytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace koromi::findopen {
namespace {

const QString kInitialPattern = QStringLiteral("*.txt;*.ini");

// The process's current folder, name bytes kept; empty when it is gone.
QString currentFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? document::pathFromBytes(buffer) : QString();
}

void place(QWidget *control, int left, int top, int width, int height) {
  control->setGeometry(app::twips(left, control), app::twips(top, control), app::twips(width, control),
                       app::twips(height, control));
}

}  // namespace

frmSearchOpen::frmSearchOpen(app::frmMain &frame, const QStringList &drives)
    : QDialog(&frame, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      frame_(frame),
      drives_(drives) {
  setObjectName(QStringLiteral("frmSearchOpen"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf16(kSearchOpenTitle));
  setFixedSize(app::twipsSize(6060, 4215, this));
  createControls();
  placeControls();
  orderTabs();
  File1->setPattern(cboPattern->currentText());
  connectEvents();
  startInCurrentFolder();
  Drive1->setFocus();
  app::placeClearOfTextWhenShown(*this, frame);
}

// Gone with the frame while searching: the search stops, the pointer comes back.
frmSearchOpen::~frmSearchOpen() {
  listedJob_ = 0;  // the frame's job list may be gone already
  endSearch();
}

void frmSearchOpen::createControls() {
  Drive1 = new QComboBox(this);
  const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon, nullptr, this);
  for (const QString &drive : drives_) Drive1->addItem(driveIcon, displayPath(drive), drive);
  Dir1 = new FolderListBox(this);
  File1 = new FileListBox(this);
  cboPattern = new QComboBox(this);
  cboPattern->setEditable(true);
  cboPattern->setInsertPolicy(QComboBox::NoInsert);
  cboPattern->addItem(kInitialPattern);
  Frame1 = new QGroupBox(QStringLiteral("検索する文字列"), this);
  txtSearch = new QLineEdit(Frame1);
  chkKubetu = new QCheckBox(QStringLiteral("大/小文字、全角/半角、カナ/ひらがなを区別(&K)"), Frame1);
  chkFolder = new QCheckBox(QStringLiteral("サブフォルダも探す(&S)"), Frame1);
  cmdSearch = new QPushButton(QStringLiteral("検索開始(&F)"), this);
  cmdSearch->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);

  const std::pair<QWidget *, const char *> names[] = {
      {Drive1, "Drive1"},     {Dir1, "Dir1"},           {File1, "File1"},
      {cboPattern, "cboPattern"}, {Frame1, "Frame1"},   {txtSearch, "txtSearch"},
      {chkKubetu, "chkKubetu"}, {chkFolder, "chkFolder"}, {cmdSearch, "cmdSearch"},
      {cmdCancel, "cmdCancel"}};
  for (const auto &[control, name] : names) control->setObjectName(QString::fromLatin1(name));
  // Screen readers name the controls that have no caption of their own.
  Drive1->setAccessibleName(QStringLiteral("ドライブ"));
  Dir1->setAccessibleName(QStringLiteral("フォルダ"));
  File1->setAccessibleName(QStringLiteral("ファイル"));
  cboPattern->setAccessibleName(QStringLiteral("ファイルの種類"));
  txtSearch->setAccessibleName(Frame1->title());
}

// Positions and sizes in twips; the three check and text controls count
// from the frame's corner.
void frmSearchOpen::placeControls() {
  place(Drive1, 120, 120, 3135, 300);
  place(Dir1, 120, 480, 3135, 1560);
  place(File1, 3360, 120, 2535, 1890);
  place(cboPattern, 3360, 2040, 2535, 300);
  place(Frame1, 120, 2520, 4335, 1575);
  place(txtSearch, 120, 360, 3975, 270);
  place(chkKubetu, 120, 840, 3975, 255);
  place(chkFolder, 120, 1200, 2055, 255);
  place(cmdSearch, 4560, 2640, 1335, 375);
  place(cmdCancel, 4560, 3120, 1335, 375);
  fitCheckBoxCaptions();
}

// The sizes were drawn for a narrower font than most desktops use. When a
// check box caption would be cut, the frame and the left column widen by
// the width missing and the right column gives it up: its lists narrow, and
// the buttons keep their captions whole with a small gap to the frame and
// to the edge. Only what even that cannot hold widens the dialog.
void frmSearchOpen::fitCheckBoxCaptions() {
  QWidget *const boxes[] = {chkKubetu, chkFolder};
  const int margin = app::twips(120, this);
  const int gap = app::twips(60, this);
  int missing = 0;
  for (QWidget *box : boxes)
    missing = std::max(missing, box->x() + box->sizeHint().width() + gap - Frame1->width());
  if (missing <= 0) return;
  for (QWidget *box : boxes) box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
  QWidget *const widened[] = {Drive1, Dir1, Frame1, txtSearch};
  for (QWidget *control : widened) control->resize(control->width() + missing, control->height());
  QWidget *const narrowed[] = {File1, cboPattern};
  for (QWidget *control : narrowed)
    control->setGeometry(control->x() + missing, control->y(), control->width() - missing, control->height());
  const int right = cmdSearch->geometry().right() + 1;
  const int left = std::max(cmdSearch->x(), Frame1->geometry().right() + 1 + gap);
  const int buttonWidth = std::max({right - left, cmdSearch->sizeHint().width(), cmdCancel->sizeHint().width()});
  for (QWidget *button : {cmdSearch, cmdCancel}) button->setGeometry(left, button->y(), buttonWidth, button->height());
  setFixedSize(std::max(width(), left + buttonWidth + margin), height());
}

// The sub-folder box comes last, after the two buttons.
void frmSearchOpen::orderTabs() {
  QWidget *const order[] = {Drive1, Dir1, File1, cboPattern, txtSearch,
                            chkKubetu, cmdSearch, cmdCancel, chkFolder};
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmSearchOpen::connectEvents() {
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  connect(Dir1, &FolderListBox::Click, this, [this](const QString &entry) { Dir1_Click(entry); });
  connect(Dir1, &FolderListBox::Change, this, [this] { Dir1_Change(); });
  connect(cboPattern, &QComboBox::editTextChanged, this, [this] { cboPattern_Change(); });
  connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
  connect(File1, &FileListBox::Listed, this, [this] { File1_Listed(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

// A current folder that has gone or cannot be listed gives way to the home
// folder, then to the root.
void frmSearchOpen::startInCurrentFolder() {
  for (const QString &folder : {currentFolder(), QDir::homePath(), QStringLiteral("/")})
    if (!folder.isEmpty() && Dir1->setPath(folder) == 0) return;
}

void frmSearchOpen::Drive1_Change() {
  const QString drive = Drive1->currentData().toString();
  for (;;) {
    const int error = enterDrive(drive);
    if (error == 0) return;
    if (!retryDrive(drive, error)) break;
  }
  // Back to the drive of the folder still shown; its Change moves the
  // folder list there once more.
  Drive1->setCurrentIndex(Drive1->findData(driveOfPath(Dir1->path(), drives_)));
}

void frmSearchOpen::Dir1_Click(const QString &entryPath) {
  if (const int error = Dir1->setPath(entryPath)) tellFolderError(entryPath, error);
}

void frmSearchOpen::Dir1_Change() {
  File1->setPath(Dir1->path());
  const QString drive = driveOfPath(Dir1->path(), drives_);
  folderOfDrive_.insert(drive, Dir1->path());
  showDrive(drive);
}

void frmSearchOpen::cboPattern_Change() { File1->setPattern(cboPattern->currentText()); }

void frmSearchOpen::cmdSearch_Click() {
  if (isSearching()) return;  // Enter again while it runs: one search at a time
  if (txtSearch->text().isEmpty()) {
    frame_.dialogs().message(this, app::MessagePrompt{QString::fromUtf16(kEmptySearchStringMessage),
                                                 app::APP_TITLE, app::MsgIcon::None, app::MsgButtons::OK,
                                                 app::MsgAnswer::OK});
    txtSearch->setFocus();
    return;
  }
  // The file list's names are all known once its folder has been read.
  if (!chkFolder->isChecked() && File1->isReading()) {
    searchWhenListed_ = true;
    return;
  }
  startSearch();
}

void frmSearchOpen::File1_Listed() {
  if (std::exchange(searchWhenListed_, false)) startSearch();
}

void frmSearchOpen::showDrive(const QString &drive) {
  const QSignalBlocker quiet(Drive1);
  Drive1->setCurrentIndex(Drive1->findData(drive));
}

// A folder left on the drive that has gone since gives way to its root.
int frmSearchOpen::enterDrive(const QString &drive) {
  const QString kept = folderOfDrive_.value(drive);
  if (!kept.isEmpty() && Dir1->setPath(kept) == 0) return 0;
  return Dir1->setPath(drive);
}

bool frmSearchOpen::retryDrive(const QString &drive, int error) {
  const app::MessagePrompt prompt{displayPath(drive) + QStringLiteral("\n\n") + document::systemErrorText(error),
                             app::APP_TITLE, app::MsgIcon::Information, app::MsgButtons::RetryCancel,
                             app::MsgAnswer::Retry};
  return frame_.dialogs().message(this, prompt) == app::MsgAnswer::Retry;
}

// A folder that cannot be listed is not entered; the lists stay where they were.
void frmSearchOpen::tellFolderError(const QString &folder, int error) {
  const app::MessagePrompt prompt{
      QStringLiteral("フォルダーを開けませんでした。\n\n") + displayPath(folder) +
          QStringLiteral("\n\n") + document::systemErrorText(error),
      app::APP_TITLE, app::MsgIcon::Warning, app::MsgButtons::OK, app::MsgAnswer::OK};
  frame_.dialogs().message(this, prompt);
}

SearchRequest frmSearchOpen::searchRequest() const {
  SearchRequest request;
  request.searchString = txtSearch->text();
  request.folder = Dir1->path();
  request.mode = compareModeFromCheckBox(chkKubetu->isChecked() ? 1 : 0);
  request.scope = chkFolder->isChecked() ? SearchScope::FolderTree : SearchScope::FileList;
  if (request.scope == SearchScope::FileList) request.fileNames = File1->fileNames();
  request.beforeListing = beforeListing;
  request.beforeReading = beforeReading;
  return request;
}

bool frmSearchOpen::isSearching() const { return job_ && job_->running(); }

// The hourglass stays from here to the end, questions included.
void frmSearchOpen::startSearch() {
  const SearchRequest request = searchRequest();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  hourglass_ = true;
  holdTheFrame();
  if (!listedJob_)
    listedJob_ = frame_.edit().documents().jobStarted(document::DocumentSet::JobKind::FolderSearch,
                                                      QStringLiteral("フォルダー内の検索"));
  frameCloseWatch_ = std::make_unique<FrameCloseWatch>(frame_);
  showListing(request.folder);
  job_ = new SearchJob(
      request, [this, text = request.searchString](const QString &path) { return askAndOpen(path, text); }, this);
  job_->onListing = [this](const QString &folder) { showListing(folder); };
  job_->onFinished = [this](const SearchSummary &summary) {
    endSearch();
    tellSkipped(summary);
    close();
  };
  job_->start();
}

// While the search runs the frame and its documents take no input, as under
// a question: the dialog becomes modal for the application. The modality of
// a window takes effect when it is shown.
void frmSearchOpen::holdTheFrame() {
  hide();
  setWindowModality(Qt::ApplicationModal);
  show();
}

// The caption tells which folder is being read, so a long search is seen to
// go on; the caption is the one place that the dialog's layout leaves free.
void frmSearchOpen::showListing(const QString &folder) {
  setWindowTitle(QString::fromUtf16(kSearchOpenTitle) + QStringLiteral(" - ") + displayPath(folder));
}

Answer frmSearchOpen::askAndOpen(const QString &path, const QString &searchString) {
  const app::MessagePrompt prompt{searchPrompt(displayPath(path), searchString), QString::fromUtf16(kSearchOpenTitle),
                                  app::MsgIcon::None, app::MsgButtons::YesNo, app::MsgAnswer::Yes};
  inPrompt_ = true;
  const bool yes = frame_.dialogs().message(this, prompt) == app::MsgAnswer::Yes;
  inPrompt_ = false;
  if (yes) {
    app::mdlEdit &edit = frame_.edit();
    edit.strOpenPath = path;
    edit.NewDocument();
    edit.strOpenPath.clear();
  }
  if (closeFrameAfter_) endForFrameClose();
  return yes ? Answer::Yes : Answer::No;
}

bool frmSearchOpen::holdFrameClose() {
  if (!isSearching()) return false;
  closeFrameAfter_ = true;
  job_->stop();
  if (!inPrompt_) endForFrameClose();
  return true;
}

void frmSearchOpen::endForFrameClose() {
  endSearch();
  close();
  QMetaObject::invokeMethod(&frame_, [frame = &frame_] { frame->close(); }, Qt::QueuedConnection);
}

void frmSearchOpen::done(int result) {
  searchWhenListed_ = false;
  endSearch();
  QDialog::done(result);
}

void frmSearchOpen::endSearch() {
  if (job_) job_->stop();
  if (listedJob_) frame_.edit().documents().jobEnded(std::exchange(listedJob_, 0));
  frameCloseWatch_.reset();
  if (hourglass_) QApplication::restoreOverrideCursor();
  hourglass_ = false;
}

void frmSearchOpen::tellSkipped(const SearchSummary &summary) {
  const QString text = skippedPathsMessage(summary);
  if (text.isEmpty()) return;
  frame_.dialogs().message(this, app::MessagePrompt{text, app::APP_TITLE, app::MsgIcon::Warning, app::MsgButtons::OK,
                                               app::MsgAnswer::OK});
}

}  // namespace koromi::findopen
