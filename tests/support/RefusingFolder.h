// A folder that refuses every write, for the same test run as an ordinary user and as root
// (root ignores folder permissions, and a CI container may not allow mounting):
//   - an ordinary user: the folder is made read-only (0500);
//   - root that may mount: a tmpfs holding copies of the folder's files is mounted over it
//     and made read-only, so every write fails with "Read-only file system";
//   - otherwise: the process's file-size limit is set to 0, so no byte can be written
//     anywhere (a file system that takes no data).
// The files already in the folder stay readable with the same bytes; everything goes back
// when the object is destroyed.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <map>
#include <memory>

#include "tests/support/FileSizeLimit.h"

namespace ravo::test {

class RefusingFolder {
public:
    explicit RefusingFolder(const QString& folder) : folder_(folder) {
        if (geteuid() != 0) {
            QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
            how_ = "read-only folder";
        } else if (mountReadOnlyCopy()) {
            how_ = "read-only tmpfs";
        } else {
            limit_ = std::make_unique<FileSizeLimit>(0);
            how_ = "file-size limit 0";
        }
    }
    ~RefusingFolder() {
        if (mounted_) umount2(folder_.toLocal8Bit().constData(), MNT_DETACH);
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    RefusingFolder(const RefusingFolder&) = delete;
    RefusingFolder& operator=(const RefusingFolder&) = delete;

    // How the folder refuses writes, for the test's trace.
    const char* how() const { return how_; }
    // True when the refusal is the file-size limit, which writers rightly report as a
    // full disk.
    bool refusesLikeAFullDisk() const { return limit_ != nullptr; }

private:
    bool mountReadOnlyCopy() {
        const QDir dir(folder_);
        std::map<QString, QByteArray> files;
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) return false;
            files[name] = f.readAll();
        }
        const QByteArray path = folder_.toLocal8Bit();
        if (mount("tmpfs", path.constData(), "tmpfs", 0, "size=4m") != 0) return false;
        mounted_ = true;
        for (const auto& [name, bytes] : files) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return undo();
        }
        if (mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return undo();
        return true;
    }
    bool undo() {
        umount2(folder_.toLocal8Bit().constData(), MNT_DETACH);
        mounted_ = false;
        return false;
    }

    QString folder_;
    const char* how_ = "";
    bool mounted_ = false;
    std::unique_ptr<FileSizeLimit> limit_;
};

}  // namespace ravo::test
