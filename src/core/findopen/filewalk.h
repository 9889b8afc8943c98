#pragma once
// The files a content search reads, in the order it reads them.
//
// Tree order: a folder's ".txt" files in the order the file system lists
// them, then its sub-folders depth first, the one listed last first (a stack
// of folders still to visit). Hidden entries are not visited; symbolic links
// to folders are not followed, so a link loop cannot trap the walk, while
// links to files are read like files.

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace koromi::findopen {

struct WalkItem {
  QByteArray path;         // full path as bytes
  int error = 0;           // non-zero: this folder or entry could not be examined
  bool knownRegular = false;  // the listing said it is a regular file
};

class FileSequence {
 public:
  virtual ~FileSequence() = default;
  // The next file to read, or a folder/entry that could not be examined;
  // nothing once the sequence has ended.
  virtual std::optional<WalkItem> next() = 0;
  // Whether the next call may wait on the disk (it lists a folder), so that
  // what has been listed so far should be handed on first.
  virtual bool nextMayWait() const { return false; }
};

// The dialog's file list: base folder followed by each name, in list order.
class FileListSequence : public FileSequence {
 public:
  FileListSequence(QByteArray baseFolder, QStringList names);
  std::optional<WalkItem> next() override;

 private:
  QByteArray base_;
  QStringList names_;
  qsizetype index_ = 0;
};

// A folder and all folders below it, ".txt" files only. onFolder hears of
// each folder just before it is listed. A walk that runs out of memory ends
// with that failure for the folder it was in.
class TreeWalk : public FileSequence {
 public:
  using FolderHook = std::function<void(const QByteArray &folder)>;
  explicit TreeWalk(QByteArray baseFolder, FolderHook onFolder = {});  // baseFolder ends with "/"
  std::optional<WalkItem> next() override;
  bool nextMayWait() const override { return entryIndex_ >= entries_.size(); }

 private:
  struct Entry {
    QByteArray name;
    unsigned char type;  // dirent d_type
  };
  enum class Visit { Skip, Folder, RegularFile, LinkedFile, Unexaminable };

  std::optional<WalkItem> step();
  bool listNextFolder(int &error);
  Visit classify(const Entry &entry, int &error) const;

  QByteArray current_;  // folder being listed, with "/"
  std::vector<Entry> entries_;
  size_t entryIndex_ = 0;
  std::vector<QByteArray> pending_;  // folders to visit, without "/"
  bool started_ = false;
  bool ended_ = false;
  FolderHook onFolder_;
};

// Whether a name counts as a text file in tree order: its last four
// characters, lower-cased, are ".txt".
bool hasTxtExtension(QByteArrayView name);

}  // namespace koromi::findopen
