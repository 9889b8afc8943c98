/*
 * Reads a folder for the dialog's lists. Sub-folders and matching files go through one reading
 * loop and differ only in the test that keeps an entry; the names are sorted before the listing is
 * marked ok. Callers must check ok before using names, because a stopped or failed reading can
 * leave them incomplete and unsorted.
 */
#include "core/findopen/folderlisting.h"

#include "core/document/pathbytes.h"

#include <QCollator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

namespace koromi::findopen {
namespace {

enum class EntryKind { Folder, File, Other };

// Trusts the listed type where it is decisive and asks the file system only for links and unknown
// types. The lookup is relative to the open folder and follows links, so a link counts as what it
// leads to and a dangling one as Other.
EntryKind kindOf(int dirFd, const dirent &entry) {
  if (entry.d_type == DT_DIR) return EntryKind::Folder;
  if (entry.d_type == DT_REG) return EntryKind::File;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return EntryKind::Other;
  struct stat st;
  if (fstatat(dirFd, entry.d_name, &st, 0) != 0) return EntryKind::Other;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

using Folder = std::unique_ptr<DIR, int (*)(DIR *)>;

Folder openFolder(const QString &folder) { return {opendir(document::pathToBytes(folder).constData()), closedir}; }

template <typename Keep>
FolderListing listFolder(const QString &folder, const StopRequested &stop, Keep keep) {
  FolderListing listing;
  const Folder dir = openFolder(folder);
  if (!dir) {
    listing.error = errno;
    return listing;
  }
  errno = 0;
  while (const dirent *entry = readdir(dir.get())) {
    if (stop && stop()) return listing;
    if (entry->d_name[0] != '.') {
      const QString name = document::pathFromBytes(entry->d_name);
      if (keep(kindOf(dirfd(dir.get()), *entry), name)) listing.names.append(name);
    }
    // The work on an entry can set errno, as a dangling link does in kindOf; left there, it would
    // make the normal end of the folder look like a read failure.
    errno = 0;
  }
  if (errno != 0) {
    listing.error = errno;
    return listing;
  }
  // Asked once more because sorting a large folder can take long and is not interrupted.
  if (stop && stop()) return listing;
  sortLikeListBox(listing.names);
  listing.ok = true;
  return listing;
}

}  // namespace

FolderListing listSubFolders(const QString &folder, const StopRequested &stop) {
  return listFolder(folder, stop, [](EntryKind kind, const QString &) { return kind == EntryKind::Folder; });
}

FolderListing listMatchingFiles(const QString &folder, const FilePattern &pattern, const StopRequested &stop) {
  return listFolder(folder, stop, [&](EntryKind kind, const QString &name) {
    return kind == EntryKind::File && pattern.matches(name);
  });
}

int folderOpenError(const QString &folder) { return openFolder(folder) ? 0 : errno; }

// The C locale compares code units, quickly; a language's collation is
// slow, so each name's key is made once and the keys compare as bytes.
void sortLikeListBox(QStringList &names) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // std::sort is not stable, so names that collate as equal need a fixed order: "A" (0x41) comes
  // before "a" (0x61).
  const auto tieByCodeUnits = [](int order, const QString &a, const QString &b) {
    return order != 0 ? order < 0 : a < b;
  };
  if (collator.locale().language() == QLocale::C) {
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
      return tieByCodeUnits(collator.compare(a, b), a, b);
    });
    return;
  }
  std::vector<std::pair<QCollatorSortKey, QString>> keyed;
  keyed.reserve(size_t(names.size()));
  // std::move is only a cast here: the name is moved inside emplace_back, after sortKey has read
  // it, whichever argument is evaluated first.
  for (QString &name : names) keyed.emplace_back(collator.sortKey(name), std::move(name));
  std::sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
    return tieByCodeUnits(a.first.compare(b.first), a.second, b.second);
  });
  for (qsizetype i = 0; i < names.size(); ++i) names[i] = std::move(keyed[size_t(i)].second);
}

// Empty parts are skipped, so "/home//user/" gives the same chain as "/home/user", and "/" or an
// empty string gives just "/".
QStringList folderAncestors(const QString &folder) {
  QStringList chain{QStringLiteral("/")};
  QString path;
  for (QStringView part : QStringView(folder).split(u'/', Qt::SkipEmptyParts)) {
    path += u'/';
    path += part;
    chain.append(path);
  }
  return chain;
}

}  // namespace koromi::findopen
