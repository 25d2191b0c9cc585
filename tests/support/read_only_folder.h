// Makes an existing folder read-only for the lifetime of the object, in a way
// that holds also for root: a user loses the write permission (mode 0555),
// root gets the folder bind-mounted read-only over itself. When neither works
// (root without the right to mount), active() is false and a test skips.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quarvel::test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
        if (::geteuid() != 0) {
            active_ = ::chmod(folder_.c_str(), 0555) == 0;
            how_ = Way::Mode;
            return;
        }
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return;
        }
        how_ = Way::Mount;
        active_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyFolder() {
        if (how_ == Way::Mount) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        } else if (how_ == Way::Mode) {
            ::chmod(folder_.c_str(), 0755);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool active() const { return active_; }
    // The reason a write into the folder fails: the permission for a user,
    // the read-only file system for root.
    int expectedError() const { return how_ == Way::Mode ? EACCES : EROFS; }

private:
    enum class Way { None, Mode, Mount };
    std::string folder_;
    Way how_ = Way::None;
    bool active_ = false;
};

}  // namespace quarvel::test
