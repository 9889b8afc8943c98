/*
 * Builds the drive list from the kernel's mount table and finds the drive a path belongs to. Text
 * is split into lines and fields, each usable line becomes a MountEntry, and drivesFromMounts
 * filters, sorts and puts "/" in front. listDrives feeds this from /proc and then drops mount
 * points that are not folders. The parsing and filtering functions touch no files, so they work on
 * any text or list given.
 */
#include "core/findopen/drives.h"

#include "core/document/pathbytes.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace koromi::findopen {
namespace {

// Mount tables write space, tab, newline and backslash as \ooo.
QByteArray unescapeMountField(QByteArrayView field) {
  // "\040" gives 4 << 3 = 32, a space. A backslash without three octal digits after it is kept,
  // and decoded output is not decoded again: "\134040" becomes the four characters "\040".
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    const auto isOctal = [&](qsizetype k) { return field[k] >= '0' && field[k] <= '7'; };
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) &&
        isOctal(i + 3)) {
      out.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
      // The loop's own increment passes the fourth character.
      i += 3;
    } else {
      out.append(field[i]);
    }
  }
  return out;
}

// The fields are views into the line, so the text must outlive them. Runs of blanks count as one
// separator and yield no empty fields.
std::vector<QByteArrayView> fieldsOf(QByteArrayView line) {
  std::vector<QByteArrayView> fields;
  qsizetype i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const qsizetype start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.sliced(start, i - start));
  }
  return fields;
}

// A last line without a newline is still parsed. An empty line has no fields, which the callers'
// size checks reject.
template <typename PerLine>
std::vector<MountEntry> parseLines(QByteArrayView text, PerLine perLine) {
  std::vector<MountEntry> mounts;
  for (QByteArrayView rest = text; !rest.isEmpty();) {
    const qsizetype end = rest.indexOf('\n');
    const QByteArrayView line = end < 0 ? rest : rest.first(end);
    rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    if (auto entry = perLine(fieldsOf(line))) mounts.push_back(*entry);
  }
  return mounts;
}

// The "/" after the prefix puts "/mnt/usb" under "/mnt" but not "/mnt2". The index is in range
// because a path that starts with folder and differs from it is longer. "/home" is not under "/"
// by this test, since the character after the prefix is "h".
bool isUnder(QStringView path, QStringView folder) {
  return path == folder || (path.startsWith(folder) && path[folder.size()] == u'/');
}

// Kernel interfaces, runtime state and package images, never user data.
bool isSystemLocation(QStringView mountPoint) {
  static constexpr std::array<std::u16string_view, 5> roots{u"/proc", u"/sys", u"/dev", u"/run",
                                                            u"/snap"};
  // This has to come before the list, where "/run" would otherwise claim it: "/run/media/x" is
  // kept and "/run/user" is not.
  if (isUnder(mountPoint, u"/run/media")) return false;  // removable media
  return std::any_of(roots.begin(), roots.end(), [&](std::u16string_view root) {
    return isUnder(mountPoint, QStringView(root.data(), qsizetype(root.size())));
  });
}

bool isPseudoFileSystem(QByteArrayView type) {
  static constexpr std::array<std::string_view, 24> pseudo{
      "proc",     "sysfs",       "cgroup",   "cgroup2",    "devpts",     "devtmpfs",
      "securityfs", "debugfs",   "tracefs",  "pstore",     "bpf",        "mqueue",
      "hugetlbfs", "configfs",   "fusectl",  "binfmt_misc", "autofs",    "efivarfs",
      "rpc_pipefs", "nsfs",      "selinuxfs", "overlay",   "fuse.gvfsd-fuse", "fuse.portal"};
  const std::string_view t(type.data(), size_t(type.size()));
  // The whole type is compared, so "fuse.portal" is dropped while other "fuse." types pass.
  return std::find(pseudo.begin(), pseudo.end(), t) != pseudo.end();
}

// stat follows symbolic links, and a path it cannot examine counts as no folder.
bool isFolder(const QString &path) {
  struct stat st;
  return stat(document::pathToBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<MountEntry> parseMountInfo(QByteArrayView text) {
  // id parent major:minor root mount-point options [optional...] - type source ...
  return parseLines(text, [](const std::vector<QByteArrayView> &f) -> std::optional<MountEntry> {
    // The number of optional fields varies, so the type is found from the dash. In "36 35 98:0 /
    // /mnt rw shared:1 - ext4 src rw" the mount point is field 4, the dash is field 7 and the type
    // follows it.
    const auto dash = std::find(f.begin(), f.end(), QByteArrayView("-"));
    if (f.size() < 5 || dash == f.end() || dash + 1 == f.end()) return std::nullopt;
    return MountEntry{document::pathFromBytes(unescapeMountField(f[4])), (dash + 1)->toByteArray()};
  });
}

std::vector<MountEntry> parseProcMounts(QByteArrayView text) {
  // source mount-point type options dump pass
  return parseLines(text, [](const std::vector<QByteArrayView> &f) -> std::optional<MountEntry> {
    if (f.size() < 3) return std::nullopt;
    return MountEntry{document::pathFromBytes(unescapeMountField(f[1])), f[2].toByteArray()};
  });
}

// The root can fail this test, for instance on an overlay; drivesFromMounts adds "/" regardless.
bool isDriveMount(const MountEntry &mount) {
  return mount.mountPoint.startsWith(u'/') && !isPseudoFileSystem(mount.fsType) &&
         !isSystemLocation(mount.mountPoint);
}

QStringList drivesFromMounts(const std::vector<MountEntry> &mounts) {
  QStringList drives;
  for (const MountEntry &mount : mounts)
    if (mount.mountPoint != u"/" && isDriveMount(mount)) drives.append(mount.mountPoint);
  std::sort(drives.begin(), drives.end());
  // unique removes neighbouring duplicates, hence the sort before it. "/mnt/b", "/", "/mnt/a",
  // "/mnt/b" end up as "/", "/mnt/a", "/mnt/b".
  drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
  drives.prepend(QStringLiteral("/"));
  return drives;
}

QStringList listDrives() {
  QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
  std::vector<MountEntry> mounts;
  // The older table is read when this one cannot be opened, not when it yields no entries. If
  // neither opens, the result is "/" alone.
  if (mountInfo.open(QIODevice::ReadOnly)) {
    mounts = parseMountInfo(mountInfo.readAll());
  } else {
    QFile procMounts(QStringLiteral("/proc/mounts"));
    if (procMounts.open(QIODevice::ReadOnly)) mounts = parseProcMounts(procMounts.readAll());
  }
  QStringList drives = drivesFromMounts(mounts);
  // Starting one past the beginning exempts "/", which drivesFromMounts guarantees as first
  // element, so the offset is valid.
  drives.erase(std::remove_if(drives.begin() + 1, drives.end(),
                              [](const QString &drive) { return !isFolder(drive); }),
               drives.end());
  return drives;
}

// The order of drives does not matter, as a longer match replaces a shorter one. With "/mnt" and
// "/mnt/usb", "/mnt/usb/a" gives "/mnt/usb", "/mnt/usbx" gives "/mnt", and "/home" keeps the
// initial "/".
QString driveOfPath(const QString &path, const QStringList &drives) {
  QString best = QStringLiteral("/");
  for (const QString &drive : drives)
    if (drive.size() > best.size() && isUnder(path, drive)) best = drive;
  return best;
}

}  // namespace koromi::findopen
