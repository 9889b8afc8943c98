/*
 * Turns a window manager's WM_DELETE_WINDOW message for the frame into a queued call of the
 * frame's close(). The constructor looks up two atoms and installs the filter, nativeEventFilter()
 * compares incoming events with them, and the destructor removes the filter.
 */
#include "ui/findopen/frameclosewatch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#ifdef KOROMI_HAVE_X11
#include <xcb/xproto.h>
// Xlib's macros (None, Bool, KeyPress...) clash with Qt names: include it last.
#include <X11/Xlib.h>
#endif

namespace koromi::findopen {

FrameCloseWatch::FrameCloseWatch(QWidget &frame) : frame_(&frame) {
#ifdef KOROMI_HAVE_X11
  const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display()) return;
  // With True, XInternAtom creates nothing and gives 0 for an atom the server lacks;
  // nativeEventFilter() then lets everything pass.
  wmProtocols_ = XInternAtom(x11->display(), "WM_PROTOCOLS", True);
  wmDeleteWindow_ = XInternAtom(x11->display(), "WM_DELETE_WINDOW", True);
  QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

FrameCloseWatch::~FrameCloseWatch() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The request still goes on to the toolkit, which drops it as before.
bool FrameCloseWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
#ifdef KOROMI_HAVE_X11
  if (eventType != "xcb_generic_event_t" || !frame_ || wmDeleteWindow_ == 0) return false;
  const auto *event = static_cast<const xcb_generic_event_t *>(message);
  // The top bit only marks an event sent by another client: 0xA1 & 0x7f = 0x21 = 33, a client
  // message.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto *client = static_cast<const xcb_client_message_event_t *>(message);
  if (client->format != 32 || client->window != frame_->winId() || client->type != wmProtocols_ ||
      client->data.data32[0] != wmDeleteWindow_)
    return false;
  // Queued, so that close() runs from the event loop and not inside the filter.
  QMetaObject::invokeMethod(frame_, [frame = frame_] { if (frame) frame->close(); }, Qt::QueuedConnection);
#else
  Q_UNUSED(eventType);
  Q_UNUSED(message);
#endif
  return false;
}

}  // namespace koromi::findopen
