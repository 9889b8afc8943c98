/*
 * Builds the names under which a save keeps its copies, and looks for those names again to find
 * what an unfinished save left. Both sides must derive them from the same resolved target path, or
 * a copy would not be found. The names depend only on that path, the kind of copy and, for the
 * cache, the environment.
 */
#include "core/document/interruptedsave.h"

#include "core/document/pathbytes.h"
#include "core/document/writetarget.h"

#include <QCryptographicHash>

#include <cerrno>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace koromi::document {
namespace {

constexpr int kMaxCopies = 9;
constexpr qsizetype kNameBytes = 100;

// At most 100 bytes of the file's name, cut between UTF-8 characters, so
// that a copy's name stays within the file system's limit.
QByteArray shortBaseName(const QByteArray &path) {
  QByteArray base = baseNameOf(path);
  if (base.size() <= kNameBytes) return base;
  // base[cut] is the first byte dropped, so while it is a continuation byte the cut moves back. A
  // three-byte character at offsets 99 to 101 gives a cut at 99 and is left out whole.
  qsizetype cut = kNameBytes;
  while (cut > 0 && (uchar(base[cut]) & 0xC0) == 0x80) --cut;
  return base.left(cut);
}

QList<QByteArray> numbered(const QByteArray &first) {
  QList<QByteArray> names{first};
  for (int n = 2; n <= kMaxCopies; ++n) names << first + '~' + QByteArray::number(n);
  return names;
}

const char *suffixOf(SaveCopyKind kind) {
  return kind == SaveCopyKind::OldContent ? ".koromi-old" : ".koromi-new";
}

bool onRamDisk(const QByteArray &folder) {
  struct statfs info {};
  // A folder that cannot be queried counts as not being on a RAM disk.
  if (::statfs(folder.constData(), &info) != 0) return false;
  return info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

QByteArray cacheRoot() {
  const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
  // A relative or unset value is ignored and HOME is tried instead.
  if (xdg.startsWith('/')) return xdg;
  const QByteArray home = qgetenv("HOME");
  return home.startsWith('/') ? home + "/.cache" : QByteArray();
}

void addExisting(const QList<QByteArray> &names, SaveCopyKind kind, std::vector<InterruptedSave> &found) {
  for (const QByteArray &name : names) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link bearing a copy's name is not reported.
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode))
      found.push_back({pathFromBytes(name), kind});
  }
}

}  // namespace

QList<QByteArray> copyNamesBeside(const QByteArray &targetPath, SaveCopyKind kind) {
  return numbered(directoryOf(targetPath) + "/." + shortBaseName(targetPath) + suffixOf(kind));
}

QList<QByteArray> copyNamesInCache(const QByteArray &targetPath) {
  const QByteArray root = cacheRoot();
  if (root.isEmpty()) return {};
  // Keeps files of the same name in different folders apart within the one cache folder.
  const QByteArray folderId =
      QCryptographicHash::hash(directoryOf(targetPath), QCryptographicHash::Sha256).toHex().left(16);
  return numbered(root + "/koromi/" + folderId + '-' + shortBaseName(targetPath) +
                  suffixOf(SaveCopyKind::OldContent));
}

QByteArray copyFolderInCache() {
  const QByteArray root = cacheRoot();
  if (root.isEmpty()) return {};
  const QByteArray folder = root + "/koromi";
  ::mkdir(root.constData(), 0700);
  // The result of making the root is not checked: if the root is still missing, this mkdir fails
  // as well and no folder is returned.
  if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return {};
  return onRamDisk(folder) ? QByteArray() : folder;
}

std::vector<InterruptedSave> findInterruptedSaves(const QString &path) {
  std::vector<InterruptedSave> found;
  WriteTarget target;
  if (resolveWriteTarget(pathToBytes(path), target) != 0 && target.path.isEmpty())
    target.path = pathToBytes(path);  // a file we may not write may still have copies
  addExisting(copyNamesBeside(target.path, SaveCopyKind::OldContent), SaveCopyKind::OldContent, found);
  addExisting(copyNamesInCache(target.path), SaveCopyKind::OldContent, found);
  addExisting(copyNamesBeside(target.path, SaveCopyKind::NewContent), SaveCopyKind::NewContent, found);
  return found;
}

int removeInterruptedSave(const InterruptedSave &copy) {
  // A copy that is already gone counts as removed.
  return ::unlink(pathToBytes(copy.copyPath).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

}  // namespace koromi::document
