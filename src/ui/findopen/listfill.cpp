/*
 * Reads a folder on a pool thread and hands its entries on from the event loop. start() drops the
 * fill before it, and the watcher brings the result back to takeListing(), which announces it and
 * sends the first slice. A timer sends the rest through nextSlice() until finished().
 */
#include "ui/findopen/listfill.h"

#include "ui/findopen/displayname.h"

#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace koromi::findopen {
namespace {

// Runs on the worker, so display names are made there too; cancelling the future is what the
// lister sees as a stop.
ShownListing readAndName(const ListFill::Lister &lister, const QPromise<ShownListing> &promise) {
  ShownListing entries;
  entries.listing = lister([&promise] { return promise.isCanceled(); });
  if (!entries.listing.ok) entries.listing.names.clear();  // a folder that cannot be read shows nothing
  entries.shown.reserve(entries.listing.names.size());
  for (const QString &name : entries.listing.names) entries.shown.append(displayName(name));
  return entries;
}

}  // namespace

ListFill::ListFill(QObject *parent) : QObject(parent) {
  slices_.setInterval(0);
  connect(&slices_, &QTimer::timeout, this, &ListFill::nextSlice);
}

ListFill::~ListFill() { stop(); }

void ListFill::start(Lister lister) {
  stop();
  running_ = true;
  auto promise = std::make_shared<QPromise<ShownListing>>();
  watcher_ = new QFutureWatcher<ShownListing>(this);
  connect(watcher_, &QFutureWatcherBase::finished, this, [this] {
    const QFuture<ShownListing> done = watcher_->future();
    watcher_->deleteLater();
    watcher_ = nullptr;
    takeListing(done.resultCount() ? done.result() : ShownListing{});
  });
  watcher_->setFuture(promise->future());
  QThreadPool::globalInstance()->start([promise, lister = std::move(lister)] {
    promise->start();
    promise->addResult(readAndName(lister, *promise));
    promise->finish();
  });
}

void ListFill::stop() {
  if (watcher_) {
    // Must come before the cancel: a late finished signal would run the lambda on a null watcher_
    // or the next fill's.
    watcher_->disconnect(this);
    watcher_->future().cancel();
    watcher_->deleteLater();
    watcher_ = nullptr;
  }
  slices_.stop();
  entries_ = {};
  handed_ = 0;
  running_ = false;
}

void ListFill::takeListing(const ShownListing &entries) {
  entries_ = entries;
  handed_ = 0;
  emit read();
  // Started before the first slice, so that nextSlice() can stop it when that slice is also the
  // last.
  slices_.start();
  nextSlice();
}

void ListFill::nextSlice() {
  const qsizetype total = entries_.shown.size();
  if (handed_ < total) {
    const qsizetype from = handed_;
    // 4500 entries go out as [0, 2000), [2000, 4000) and [4000, 4500); an empty folder gives no
    // slice, just finished().
    handed_ = std::min(total, handed_ + kSlice);
    emit slice(from, handed_);
  }
  if (handed_ < total) return;
  slices_.stop();
  running_ = false;
  emit finished();
}

}  // namespace koromi::findopen
