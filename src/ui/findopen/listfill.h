#pragma once
// One folder's entries for a list box of the find-and-open dialog: read on
// a worker thread, then handed to the list a slice at a time from the event
// loop, so that a folder of any size leaves the dialog responsive and the
// first entries show as soon as the folder has been read. Starting another
// fill, stopping, or destroying this object drops the fill that runs; its
// worker stops at the next entry it reads.

#include "core/findopen/folderlisting.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace koromi::findopen {

// A folder's entries with the names the list shows for them.
struct ShownListing {
  FolderListing listing;
  QStringList shown;  // displayName of each entry, in listing order
};

class ListFill : public QObject {
  Q_OBJECT
 public:
  // Reads the folder; may end early once stop() says so.
  using Lister = std::function<FolderListing(const StopRequested &stop)>;

  // Entries handed to the list in one turn of the event loop.
  static constexpr qsizetype kSlice = 2000;

  explicit ListFill(QObject *parent = nullptr);
  ~ListFill() override;

  void start(Lister lister);
  void stop();
  // True from start until the last slice has been handed over.
  bool running() const { return running_; }
  // True until the folder has been read; entries() is complete after it.
  bool reading() const { return watcher_ != nullptr; }
  const ShownListing &entries() const { return entries_; }

 signals:
  // The folder has been read (entries() is complete), or could not be.
  void read();
  // Entries [from, to) of entries() are ready for the list.
  void slice(qsizetype from, qsizetype to);
  void finished();

 private:
  void takeListing(const ShownListing &entries);
  void nextSlice();

  QFutureWatcher<ShownListing> *watcher_ = nullptr;
  QTimer slices_;
  ShownListing entries_;
  qsizetype handed_ = 0;
  bool running_ = false;
};

}  // namespace koromi::findopen
