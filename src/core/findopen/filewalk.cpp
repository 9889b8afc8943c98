/*
 * Yields the paths a content search reads, one per call, either from a fixed list of names or by
 * walking a folder tree. The walk reads one folder wholly into memory, hands out its files and
 * stacks its sub-folders, then pops the next folder once that listing is used up. A failure comes
 * back as an item carrying an errno, so an unreadable folder does not end the walk.
 */
#include "core/findopen/filewalk.h"

#include "core/document/pathbytes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <new>

namespace koromi::findopen {

FileListSequence::FileListSequence(QByteArray baseFolder, QStringList names)
    : base_(std::move(baseFolder)), names_(std::move(names)) {}

std::optional<WalkItem> FileListSequence::next() {
  if (index_ >= names_.size()) return std::nullopt;
  return WalkItem{base_ + document::pathToBytes(names_[index_++])};
}

TreeWalk::TreeWalk(QByteArray baseFolder, FolderHook onFolder)
    : current_(std::move(baseFolder)), onFolder_(std::move(onFolder)) {}

std::optional<WalkItem> TreeWalk::next() {
  if (ended_) return std::nullopt;
  try {
    return step();
  } catch (const std::bad_alloc &) {
    // The interrupted step may have left a folder half listed, so the walk does not resume and
    // this item is its last. Copying current_ shares its bytes and allocates nothing.
    ended_ = true;
    entries_ = {};
    pending_ = {};
    return WalkItem{current_, ENOMEM};
  }
}

std::optional<WalkItem> TreeWalk::step() {
  for (;;) {
    while (entryIndex_ < entries_.size()) {
      const Entry &entry = entries_[entryIndex_++];
      int error = 0;
      switch (classify(entry, error)) {
        case Visit::Folder:
          pending_.push_back(current_ + entry.name);
          break;
        case Visit::RegularFile:
          return WalkItem{current_ + entry.name, 0, true};
        case Visit::LinkedFile:
          // knownRegular stays false, since the listing told only of the link and not of what it
          // leads to.
          return WalkItem{current_ + entry.name};
        case Visit::Unexaminable:
          return WalkItem{current_ + entry.name, error};
        case Visit::Skip:
          break;
      }
    }
    // The first pass lists the base folder itself; later ones pop. With b and c stacked from
    // "/a/", "/a/c/" is listed next.
    if (started_) {
      if (pending_.empty()) return std::nullopt;
      current_ = pending_.back() + '/';
      pending_.pop_back();
    }
    started_ = true;
    if (onFolder_) onFolder_(current_);
    int error = 0;
    // After a failed opendir entries_ is empty and the next call moves on to the stack. Entries
    // read before a failing readdir are kept and still handed out after the error.
    if (!listNextFolder(error))
      return WalkItem{current_.size() > 1 ? current_.chopped(1) : current_, error};
  }
}

bool TreeWalk::listNextFolder(int &error) {
  entries_.clear();
  entryIndex_ = 0;
  std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(current_.constData()), closedir);
  if (!dir) {
    error = errno;
    return false;
  }
  // readdir returns null both at the end and on failure; only errno tells them apart, so it is
  // cleared before each call.
  errno = 0;
  while (const dirent *entry = readdir(dir.get())) {
    if (entry->d_name[0] != '.') entries_.push_back({QByteArray(entry->d_name), entry->d_type});
    errno = 0;
  }
  error = errno;
  return error == 0;
}

// Only the entry itself is looked at: a link to a folder is not a folder
// here, and a link is read as a file only when it leads to one.
TreeWalk::Visit TreeWalk::classify(const Entry &entry, int &error) const {
  unsigned char type = entry.type;
  if (type == DT_UNKNOWN) {
    struct stat st;
    if (lstat((current_ + entry.name).constData(), &st) != 0) {
      error = errno;
      return Visit::Unexaminable;
    }
    // DT_FIFO stands here for every remaining kind, all of which are skipped.
    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
  }
  if (type == DT_DIR) return Visit::Folder;
  // Folders are decided before the name is tested, so they are entered whatever their extension.
  if (!hasTxtExtension(entry.name)) return Visit::Skip;
  if (type == DT_REG) return Visit::RegularFile;
  return type == DT_LNK ? Visit::LinkedFile : Visit::Skip;
}

bool hasTxtExtension(QByteArrayView name) {
  if (name.size() < 4) return false;
  const QByteArrayView tail = name.last(4);
  // Setting bit 0x20 lower-cases a letter: 'T' (0x54) becomes 't' (0x74).
  return tail[0] == '.' && (tail[1] | 0x20) == 't' && (tail[2] | 0x20) == 'x' && (tail[3] | 0x20) == 't';
}

}  // namespace koromi::findopen
