#include "ui/app/filedrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace koromi::app {

QStringList droppedFiles(const QMimeData *mime) {
  QStringList paths;
  for (const QUrl &url : mime->urls())
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  return paths;
}

FileDrops::FileDrops(QWidget *window, std::function<void(const QString &)> open)
    : QObject(window), open_(std::move(open)) {
  window->setAcceptDrops(true);
  window->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject *watched, QEvent *e) {
  const QEvent::Type type = e->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return QObject::eventFilter(watched, e);
  auto *drop = static_cast<QDropEvent *>(e);
  const QStringList files = droppedFiles(drop->mimeData());
  if (files.isEmpty()) {
    drop->ignore();
    return true;
  }
  drop->setDropAction(Qt::CopyAction);  // the files stay where they are
  drop->accept();
  // Later: a message about a file must not hold the drop, and its source, open.
  if (type == QEvent::Drop)
    QTimer::singleShot(0, this, [this, files] {
      for (const QString &path : files) open_(path);
    });
  return true;
}

}  // namespace koromi::app
