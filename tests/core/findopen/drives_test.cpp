/*
 * Checks how the text of a mount table becomes a list of drives, and how a path is matched to one
 * of them. Both table formats are parsed into mounts that drivesFromMounts filters and orders.
 */
#include "core/findopen/drives.h"

#include <gtest/gtest.h>

namespace koromi::findopen {
namespace {

// /home stands here twice and must be listed once; the nfs4 line has no shared: field before its
// dash, so the fields after it sit one place earlier.
const char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "25 24 0:23 / /sys/fs/cgroup rw shared:3 - cgroup2 cgroup2 rw\n"
    "26 22 0:5 / /dev rw,nosuid shared:4 - devtmpfs udev rw\n"
    "27 26 0:24 / /dev/pts rw shared:5 - devpts devpts rw\n"
    "28 22 0:25 / /run rw,nosuid shared:6 - tmpfs tmpfs rw\n"
    "29 28 0:26 / /run/user/1000 rw shared:7 - tmpfs tmpfs rw\n"
    "30 22 8:2 / /home rw,relatime shared:8 - ext4 /dev/sda2 rw\n"
    "31 28 8:17 / /run/media/user/USB\\040STICK rw shared:9 - vfat /dev/sdb1 rw\n"
    "32 22 0:27 / /tmp rw shared:10 - tmpfs tmpfs rw\n"
    "33 22 0:28 / /mnt/share rw - nfs4 server:/export rw\n"
    "34 22 8:2 / /home rw,relatime shared:8 - ext4 /dev/sda2 rw\n"
    "35 22 7:0 / /snap/core/1 ro shared:11 - squashfs /dev/loop0 ro\n";

TEST(Drives, MountInfoGivesRootFirstAndRealFileSystemsOnly) {
  // Type alone doesn't decide: tmpfs is kept at /tmp but dropped at /run.
  const QStringList drives = drivesFromMounts(parseMountInfo(kMountInfo));
  EXPECT_EQ(drives, (QStringList{"/", "/home", "/mnt/share", "/run/media/user/USB STICK", "/tmp"}));
}

TEST(Drives, ProcMountsFormatIsReadToo) {
  const char mounts[] =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdc1 /media/\\346\\227\\245 vfat rw 0 0\n";
  // The octal escapes are bytes, not characters: 346 227 245 is E6 97 A5, which is 日 in UTF-8.
  EXPECT_EQ(drivesFromMounts(parseProcMounts(mounts)), (QStringList{"/", QString::fromUtf8("/media/日")}));
}

TEST(Drives, RootIsThereWithoutAnyMountTable) {
  EXPECT_EQ(drivesFromMounts({}), QStringList{"/"});
  EXPECT_EQ(listDrives().value(0), "/");
}

TEST(Drives, DriveOfAPathIsItsLongestDriveAbove) {
  const QStringList drives{"/", "/home", "/home/user/usb"};
  EXPECT_EQ(driveOfPath("/home/user/usb/docs", drives), "/home/user/usb");
  EXPECT_EQ(driveOfPath("/home/user", drives), "/home");
  // A drive matches only at a whole path component, so /home isn't above /homework.
  EXPECT_EQ(driveOfPath("/homework", drives), "/");
  EXPECT_EQ(driveOfPath("/", drives), "/");
}

}  // namespace
}  // namespace koromi::findopen
