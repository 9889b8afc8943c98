#include "core/findopen/folderlisting.h"

#include "core/document/pathbytes.h"

#include <QCollator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace koromi::findopen {
namespace {

enum class EntryKind { Folder, File, Other };

EntryKind kindOf(int dirFd, const dirent &entry) {
  if (entry.d_type == DT_DIR) return EntryKind::Folder;
  if (entry.d_type == DT_REG) return EntryKind::File;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return EntryKind::Other;
  struct stat st;
  if (fstatat(dirFd, entry.d_name, &st, 0) != 0) return EntryKind::Other;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

template <typename Keep>
FolderListing listFolder(const QString &folder, Keep keep) {
  FolderListing listing;
  std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(document::pathToBytes(folder).constData()), closedir);
  if (!dir) {
    listing.error = errno;
    return listing;
  }
  errno = 0;
  while (const dirent *entry = readdir(dir.get())) {
    if (entry->d_name[0] != '.') {
      const QString name = document::pathFromBytes(entry->d_name);
      if (keep(kindOf(dirfd(dir.get()), *entry), name)) listing.names.append(name);
    }
    errno = 0;
  }
  if (errno != 0) {
    listing.error = errno;
    return listing;
  }
  sortLikeListBox(listing.names);
  listing.ok = true;
  return listing;
}

}  // namespace

FolderListing listSubFolders(const QString &folder) {
  return listFolder(folder, [](EntryKind kind, const QString &) { return kind == EntryKind::Folder; });
}

FolderListing listMatchingFiles(const QString &folder, const FilePattern &pattern) {
  return listFolder(folder, [&](EntryKind kind, const QString &name) {
    return kind == EntryKind::File && pattern.matches(name);
  });
}

void sortLikeListBox(QStringList &names) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
  });
}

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
