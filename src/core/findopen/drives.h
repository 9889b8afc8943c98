#pragma once
// The "drives" of the find-and-open dialog: the root folder and the mount
// points of real file systems (disks, removable media, network shares),
// without the kernel's pseudo file systems and the system's runtime mounts.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace koromi::findopen {

struct MountEntry {
  QString mountPoint;
  QByteArray fsType;
};

// Lines of /proc/self/mountinfo, or of /proc/mounts (fstab format).
std::vector<MountEntry> parseMountInfo(QByteArrayView text);
std::vector<MountEntry> parseProcMounts(QByteArrayView text);

bool isDriveMount(const MountEntry &mount);

// "/" first, then the drive mount points in name order, each once.
QStringList drivesFromMounts(const std::vector<MountEntry> &mounts);

// The drives of this system; mount points that are not folders (single files
// bound into a container, for instance) are left out.
QStringList listDrives();

// The drive that holds path: the longest drive that is path or a folder above it.
QString driveOfPath(const QString &path, const QStringList &drives);

}  // namespace koromi::findopen
