#pragma once
// While a search runs, the frame is blocked by the modal find-and-open
// dialog (or by a question), and the toolkit drops the window manager's
// request to close a blocked window. For the life of this object that
// request for the frame is caught on its way in and the frame's own close is
// run instead, which ends the search first (after the question on screen)
// and then goes on as a close does. Only the X11 window system is watched.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

namespace koromi::findopen {

class FrameCloseWatch : public QAbstractNativeEventFilter {
 public:
  explicit FrameCloseWatch(QWidget &frame);
  ~FrameCloseWatch() override;
  FrameCloseWatch(const FrameCloseWatch &) = delete;
  FrameCloseWatch &operator=(const FrameCloseWatch &) = delete;

  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

 private:
  QPointer<QWidget> frame_;
  unsigned long wmProtocols_ = 0;
  unsigned long wmDeleteWindow_ = 0;
};

}  // namespace koromi::findopen
