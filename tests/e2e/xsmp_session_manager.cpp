// A small X11 session manager for the end-to-end tests, on the X session
// management library (libSM over ICE) that desktop session managers use.
//
// It listens on a local socket only, with a magic cookie written to the file
// that $ICEAUTHORITY names (never the user's own), prints the value of
// SESSION_MANAGER and then every message of the protocol, one line each, and
// reads commands from standard input:
//   logout               asks every client to save for a shutdown, letting
//                        it interact
//   logout-errors-only   the same, letting it interact only to tell of errors
//   logout-no-asking     the same, letting it not interact at all
// A client that answers "cancel" calls the log-out off (ShutdownCancelled to
// all); when every client has saved, each is told to die. End of input or
// SIGTERM ends the manager.
#include <X11/ICE/ICElib.h>
#include <X11/ICE/ICEutil.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// libICE exports this function without declaring it in its public headers, hence the declaration
// by hand. main calls it before listening starts.
extern "C" int _IceTransNoListen(const char *protocol);

namespace {

// One XSMP connection. newClient allocates it and hands it to the library as the data pointer of
// the callbacks; forget deletes it.
struct Client {
  SmsConn conn = nullptr;
  bool registered = false;
  bool saving = false;
  // Phase 2 asked for and not yet sent. saving stays true throughout, since the client still owes
  // a save-yourself-done.
  bool phase2 = false;
};

// State shared by the callbacks. clients owns its objects; waitingToInteract and interacting only
// point at them.
struct Manager {
  std::vector<Client *> clients;
  // ICE connections the library reports open, kept by watchConnection and polled by serve.
  std::vector<IceConn> connections;
  std::deque<Client *> waitingToInteract;
  Client *interacting = nullptr;
  bool shutdown = false;
  bool failed = false;
};

Manager manager;
volatile sig_atomic_t stopRequested = 0;

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void say(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::putchar('\n');
  std::fflush(stdout);
}

bool anySaving() {
  return std::any_of(manager.clients.begin(), manager.clients.end(), [](Client *c) { return c->saving; });
}

// Once no client is still in its first phase, the ones that asked get phase 2.
void startPhase2IfDue() {
  // A client still saving without a phase 2 request holds the others back. With A waiting for
  // phase 2 and B still saving, nothing is sent; B's done clears its saving flag and A gets its
  // turn.
  for (Client *c : manager.clients)
    if (c->saving && !c->phase2) return;
  for (Client *c : manager.clients)
    if (c->phase2) {
      // Cleared before sending so that the next call does not send it twice.
      c->phase2 = false;
      SmsSaveYourselfPhase2(c->conn);
      say("sent save-yourself-phase2");
    }
}

void cancelShutdown() {
  manager.shutdown = false;
  manager.waitingToInteract.clear();
  manager.interacting = nullptr;
  for (Client *c : manager.clients) SmsShutdownCancelled(c->conn);
  say("sent shutdown-cancelled");
}

// Ends the log-out once no save is outstanding. After a cancel, shutdown is false, so late
// save-yourself-done messages send nothing.
void finishIfDone() {
  if (anySaving() || !manager.shutdown) return;
  if (manager.failed) {
    cancelShutdown();
    return;
  }
  // Dropped here so that connections closing in answer to die, which come back through
  // closeConnection, do not send it again.
  manager.shutdown = false;
  for (Client *c : manager.clients) SmsDie(c->conn);
  say("sent die");
}

// One client interacts at a time, in order of asking. If A and B both ask, A is granted at once
// and B waits in the queue until A's interact-done.
void grantNextInteraction() {
  if (manager.interacting || manager.waitingToInteract.empty()) return;
  manager.interacting = manager.waitingToInteract.front();
  manager.waitingToInteract.pop_front();
  SmsInteract(manager.interacting->conn);
  say("sent interact");
}

Status registerClient(SmsConn conn, SmPointer data, char *previousId) {
  auto *client = static_cast<Client *>(data);
  // The callback owns previousId. Its value is not used: each registration gets a new id.
  std::free(previousId);
  char *id = SmsGenerateClientID(conn);
  const Status status = SmsRegisterClientReply(conn, id);
  say("register-client %s", id);
  std::free(id);
  client->registered = true;
  return status;
}

void interactRequest(SmsConn, SmPointer data, int dialogType) {
  say("interact-request %s", dialogType == SmDialogError ? "error" : "normal");
  manager.waitingToInteract.push_back(static_cast<Client *>(data));
  grantNextInteraction();
}

void interactDone(SmsConn, SmPointer, Bool cancel) {
  say("interact-done cancel=%d", cancel ? 1 : 0);
  // The slot must be free before grantNextInteraction, which does nothing while it is taken.
  manager.interacting = nullptr;
  if (cancel && manager.shutdown) {
    cancelShutdown();
    return;
  }
  grantNextInteraction();
}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {
  say("save-yourself-request");
}

void saveYourselfPhase2Request(SmsConn, SmPointer data) {
  say("save-yourself-phase2-request");
  static_cast<Client *>(data)->phase2 = true;
  startPhase2IfDue();
}

// Phase 2 goes out before the finish check. If A waits for phase 2 when B reports done, A is still
// saving, so finishIfDone returns; A's second-phase done then completes the log-out.
void saveYourselfDone(SmsConn, SmPointer data, Bool success) {
  say("save-yourself-done success=%d", success ? 1 : 0);
  static_cast<Client *>(data)->saving = false;
  if (!success) manager.failed = true;
  startPhase2IfDue();
  finishIfDone();
}

// Removes each pointer to the client before deleting it. Callers run SmsCleanUp first, and loop
// over a copy of clients because this changes the list.
void forget(Client *client) {
  std::erase(manager.clients, client);
  std::erase(manager.waitingToInteract, client);
  if (manager.interacting == client) manager.interacting = nullptr;
  delete client;
}

void closeConnection(SmsConn conn, SmPointer data, int count, char **reasons) {
  say("close-connection");
  SmFreeReasons(count, reasons);
  // Fetched before SmsCleanUp, which frees conn.
  IceConn ice = SmsGetIceConnection(conn);
  SmsCleanUp(conn);
  forget(static_cast<Client *>(data));
  // Without negotiation the close takes effect at once instead of waiting for the peer's consent.
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  // The client that left may be the last one the log-out was waiting for.
  finishIfDone();
}

// Properties are freed and not kept, which is why getProperties answers with none. The callback
// owns the array as well as its items.
void setProperties(SmsConn, SmPointer, int count, SmProp **props) {
  for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
  std::free(props);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}

void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

// The library calls this for each new XSMP client. The mask names the callbacks filled in below,
// and the two must agree; returning 1 accepts the client.
Status newClient(SmsConn conn, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **) {
  auto *client = new Client;
  client->conn = conn;
  manager.clients.push_back(client);
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
          SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
          SmsGetPropertiesProcMask;
  callbacks->register_client = {registerClient, client};
  callbacks->interact_request = {interactRequest, client};
  callbacks->interact_done = {interactDone, client};
  callbacks->save_yourself_request = {saveYourselfRequest, client};
  callbacks->save_yourself_phase2_request = {saveYourselfPhase2Request, client};
  callbacks->save_yourself_done = {saveYourselfDone, client};
  callbacks->close_connection = {closeConnection, client};
  callbacks->set_properties = {setProperties, client};
  callbacks->delete_properties = {deleteProperties, client};
  callbacks->get_properties = {getProperties, client};
  say("new-client");
  return 1;
}

void logout(int interactStyle) {
  manager.shutdown = true;
  // A failure from an earlier log-out must not cancel this one.
  manager.failed = false;
  for (Client *c : manager.clients) {
    if (!c->registered) continue;
    c->saving = true;
    SmsSaveYourself(c->conn, SmSaveBoth, True, interactStyle, False);
  }
  say("sent save-yourself shutdown");
  // With no registered client no reply will come, so the log-out has to end here.
  finishIfDone();
}

void watchConnection(IceConn conn, IcePointer, Bool opening, IcePointer *) {
  if (opening)
    manager.connections.push_back(conn);
  else
    std::erase(manager.connections, conn);
}

Bool refuseHostBasedAuth(char *) { return False; }

// One cookie for ICE and XSMP on every listening address, known to the
// library and written to $ICEAUTHORITY for the clients.
bool writeCookies(int count, IceListenObj *listeners) {
  // Without the variable IceAuthFileName falls back to the user's own file, which the open below
  // would overwrite.
  if (!std::getenv("ICEAUTHORITY")) {
    std::fprintf(stderr, "ICEAUTHORITY must name a file of the test's own\n");
    return false;
  }
  FILE *file = std::fopen(IceAuthFileName(), "wb");
  if (!file) return false;
  char *cookie = IceGenerateMagicCookie(16);
  std::vector<IceAuthDataEntry> entries;
  for (int i = 0; i < count; ++i) {
    char *address = IceGetListenConnectionString(listeners[i]);
    for (const char *protocol : {"ICE", "XSMP"}) {
      IceAuthFileEntry entry{};
      entry.protocol_name = const_cast<char *>(protocol);
      entry.network_id = address;
      entry.auth_name = const_cast<char *>("MIT-MAGIC-COOKIE-1");
      entry.auth_data_length = 16;
      entry.auth_data = cookie;
      IceWriteAuthFileEntry(file, &entry);
      // Each listener adds two entries, so two listeners give four. The address is duplicated
      // because the original is freed at the end of the round.
      entries.push_back({entry.protocol_name, strdup(address), entry.auth_name, 16, cookie});
    }
    IceSetHostBasedAuthProc(listeners[i], refuseHostBasedAuth);
    std::free(address);
  }
  IceSetPaAuthData(static_cast<int>(entries.size()), entries.data());  // copies them
  for (IceAuthDataEntry &entry : entries) std::free(entry.network_id);
  std::free(cookie);
  return std::fclose(file) == 0;
}

void runCommand(const std::string &line) {
  if (line == "logout")
    logout(SmInteractStyleAny);
  else if (line == "logout-errors-only")
    logout(SmInteractStyleErrors);
  else if (line == "logout-no-asking")
    logout(SmInteractStyleNone);
  else
    say("unknown-command %s", line.c_str());
}

// Reads what standard input holds; false at its end.
bool readCommands(std::string &pending) {
  // A read may end mid-line: after "logo" nothing runs, and "ut" with its newline then completes
  // the command in pending. Text without a newline at the end of input is dropped.
  char buffer[256];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) return false;
  pending.append(buffer, static_cast<size_t>(n));
  for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
    runCommand(pending.substr(0, end));
  return true;
}

void serve(int count, IceListenObj *listeners) {
  std::string pending;
  sigset_t none;
  sigemptyset(&none);
  while (!stopRequested) {
    // Order in fds: standard input at 0, listeners from 1, then connections. With two listeners,
    // connection i sits at 3 + i.
    std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
    for (int i = 0; i < count; ++i) fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
    // A copy, since callbacks change manager.connections while the results are read by index.
    const std::vector<IceConn> connections = manager.connections;
    for (IceConn conn : connections) fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
    // Stop signals are blocked except during this wait, so one arriving after the loop test still
    // interrupts it and is not lost.
    if (ppoll(fds.data(), fds.size(), nullptr, &none) < 0) continue;  // a signal
    if (fds[0].revents && !readCommands(pending)) return;
    for (int i = 0; i < count; ++i)
      if (fds[1 + i].revents) {
        IceAcceptStatus status;
        if (!IceAcceptConnection(listeners[i], &status)) say("accept-failed %d", status);
      }
    for (size_t i = 0; i < connections.size(); ++i) {
      if (!fds[1 + count + i].revents) continue;
      IceConn conn = connections[i];
      if (std::find(manager.connections.begin(), manager.connections.end(), conn) == manager.connections.end())
        continue;  // closed meanwhile
      // On an I/O error the library leaves the connection to the caller, so its clients are
      // released before it is closed.
      if (IceProcessMessages(conn, nullptr, nullptr) == IceProcessMessagesIOError) {
        say("connection-lost");
        for (Client *c : std::vector<Client *>(manager.clients))
          if (SmsGetIceConnection(c->conn) == conn) {
            SmsCleanUp(c->conn);
            forget(c);
          }
        IceSetShutdownNegotiation(conn, False);
        IceCloseConnection(conn);
        finishIfDone();
      }
    }
  }
}

}  // namespace

// The order matters: transports are restricted before listening, and the cookies are written
// before SESSION_MANAGER is printed, so a client started on seeing that line can already
// authenticate.
int main() {
  // The test sees every line as it comes.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  struct sigaction onStop {};
  onStop.sa_handler = [](int) { stopRequested = 1; };
  sigaction(SIGTERM, &onStop, nullptr);
  sigaction(SIGINT, &onStop, nullptr);

  char error[256] = "";
  if (!SmsInitialize("koromi-test", "1", newClient, nullptr, refuseHostBasedAuth, sizeof error, error)) {
    std::fprintf(stderr, "SmsInitialize: %s\n", error);
    return 1;
  }
  // Only local sockets: no one elsewhere on the network can reach the test's session.
  _IceTransNoListen("tcp");
  _IceTransNoListen("inet");
  _IceTransNoListen("inet6");
  _IceTransNoListen("unix");
  int count = 0;
  IceListenObj *listeners = nullptr;
  if (!IceListenForConnections(&count, &listeners, sizeof error, error) || count == 0) {
    std::fprintf(stderr, "IceListenForConnections: %s\n", error);
    return 1;
  }
  if (!writeCookies(count, listeners)) return 1;
  IceAddConnectionWatch(watchConnection, nullptr);
  char *ids = IceComposeNetworkIdList(count, listeners);
  say("SESSION_MANAGER=%s", ids);
  std::free(ids);
  serve(count, listeners);
  // Clients still connected are released without a die message.
  for (Client *c : std::vector<Client *>(manager.clients)) {
    SmsCleanUp(c->conn);
    forget(c);
  }
  IceFreeListenObjs(count, listeners);  // removes the socket files
  say("stopped");
  return 0;
}
