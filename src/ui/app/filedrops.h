#pragma once
// Files dropped anywhere on a window, from a file manager: each is opened as
// Open opens it, also where no document takes the drop (the empty workspace,
// the toolbar, a frame with no document open). Text drops are left to the
// document view they fall on.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

namespace koromi::app {

// The local files among a drop's URLs.
QStringList droppedFiles(const QMimeData *mime);

class FileDrops : public QObject {
  Q_OBJECT
 public:
  // Watches `window`'s drops for as long as it lives; `open` opens one file.
  FileDrops(QWidget *window, std::function<void(const QString &path)> open);

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  std::function<void(const QString &)> open_;
};

}  // namespace koromi::app
