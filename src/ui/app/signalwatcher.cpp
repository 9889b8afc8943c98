#include "ui/app/signalwatcher.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace koromi::app {
namespace {

constexpr std::array kExitSignals{SIGTERM, SIGHUP, SIGINT};

// Read by the handler, which may touch nothing else.
int pipeWriteEnd = -1;
int pipeReadEnd = -1;
std::array<struct sigaction, kExitSignals.size()> earlierActions{};

extern "C" void writeSignalToPipe(int signalNumber) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a request the loop has still to read.
  [[maybe_unused]] const ssize_t written = ::write(pipeWriteEnd, &byte, 1);
  errno = saved;
}

}  // namespace

SignalWatcher::SignalWatcher(QObject *parent) : QObject(parent) {
  if (pipeWriteEnd >= 0) throw std::logic_error("a second SignalWatcher");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // signals keep their default
  pipeReadEnd = ends[0];
  pipeWriteEnd = ends[1];
  notifier_ = new QSocketNotifier(pipeReadEnd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::readPipe);
  struct sigaction action {};
  action.sa_handler = writeSignalToPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kExitSignals.size(); ++i) {
    ::sigaction(kExitSignals[i], nullptr, &earlierActions[i]);
    // A signal ignored from the start (nohup) stays ignored.
    if (earlierActions[i].sa_handler != SIG_IGN) ::sigaction(kExitSignals[i], &action, nullptr);
  }
}

SignalWatcher::~SignalWatcher() {
  if (pipeWriteEnd < 0) return;
  for (size_t i = 0; i < kExitSignals.size(); ++i)
    ::sigaction(kExitSignals[i], &earlierActions[i], nullptr);
  delete notifier_;
  ::close(pipeReadEnd);
  ::close(pipeWriteEnd);
  pipeReadEnd = pipeWriteEnd = -1;
}

// Signals that came together are one request.
void SignalWatcher::readPipe() {
  unsigned char bytes[16];
  int last = 0;
  for (ssize_t got; (got = ::read(pipeReadEnd, bytes, sizeof bytes)) > 0;) last = bytes[got - 1];
  if (last) emit exitRequested(last);
}

}  // namespace koromi::app
