#pragma once
// `frmSearchOpen`: the find-and-open dialog. The user picks a folder with
// the drive, folder and file lists, types a search string and starts the
// file content search; every matching file is offered for opening. The
// dialog is modeless, owned by the frame, and exists at most once.

#include "core/findopen/contentsearch.h"
#include "core/findopen/drives.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace koromi::app { class frmMain; }

namespace koromi::findopen {

class FileListBox;
class FolderListBox;
class FrameCloseWatch;
class SearchJob;
struct SearchRequest;
struct SearchSummary;

class frmSearchOpen : public QDialog {
  Q_OBJECT
 public:
  // drives: the drive list's entries, "/" first.
  explicit frmSearchOpen(app::frmMain &frame, const QStringList &drives = listDrives());
  ~frmSearchOpen() override;

  QComboBox *Drive1;
  FolderListBox *Dir1;
  FileListBox *File1;
  QComboBox *cboPattern;
  QGroupBox *Frame1;
  QLineEdit *txtSearch;
  QCheckBox *chkKubetu;
  QCheckBox *chkFolder;
  QPushButton *cmdSearch;
  QPushButton *cmdCancel;

  // For tests: passed on to every search this dialog starts.
  std::function<void(const QByteArray &folder)> beforeListing;
  std::function<void(const QByteArray &path)> beforeReading;

  bool isSearching() const;
  // Search was pressed while the file list's folder was still being read:
  // the search starts once it has been.
  bool isSearchPending() const { return searchWhenListed_; }
  // The frame is asked to close while a search runs: the search ends, after
  // the question on screen if there is one, and then the frame's close runs
  // again. False when no search runs.
  bool holdFrameClose();

  // Esc, Cancel, the close box and the end of a search all come here: a
  // running search stops at once.
  void done(int result) override;

 private:
  void createControls();
  void placeControls();
  void fitCheckBoxCaptions();
  void orderTabs();
  void connectEvents();
  void startInCurrentFolder();

  void Drive1_Change();
  void Dir1_Click(const QString &entryPath);
  void Dir1_Change();
  void cboPattern_Change();
  void cmdSearch_Click();
  void File1_Listed();

  // Puts the drive list on drive without raising its Change.
  void showDrive(const QString &drive);
  // Moves the folder list to the drive's current folder; 0 or an errno.
  int enterDrive(const QString &drive);
  bool retryDrive(const QString &drive, int error);
  void tellFolderError(const QString &folder, int error);

  SearchRequest searchRequest() const;
  void startSearch();
  void holdTheFrame();
  void showListing(const QString &folder);
  Answer askAndOpen(const QString &path, const QString &searchString);
  void endSearch();
  void endForFrameClose();
  void tellSkipped(const SearchSummary &summary);

  app::frmMain &frame_;
  const QStringList drives_;
  // Each drive's current folder: the last one shown on it, so that going
  // back to a drive returns to where the user was there, not to its root.
  QHash<QString, QString> folderOfDrive_;
  SearchJob *job_ = nullptr;
  std::unique_ptr<FrameCloseWatch> frameCloseWatch_;
  bool hourglass_ = false;
  int listedJob_ = 0;  // the search in the frame's job list, while it runs
  bool inPrompt_ = false;
  bool closeFrameAfter_ = false;
  bool searchWhenListed_ = false;
};

}  // namespace koromi::findopen
