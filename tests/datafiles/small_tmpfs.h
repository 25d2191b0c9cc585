// A tiny tmpfs mounted on a folder, so that a test can fill the disk without
// touching any real one. Mounting needs root; a test skips when it fails.
#pragma once

#include <sys/mount.h>

#include <string>

namespace quarvel::test {

class SmallTmpfs {
public:
    // Mounts a tmpfs of `size` (as mount's size option, e.g. "16k") on the
    // existing, empty folder.
    SmallTmpfs(std::string folder, const std::string& size) : folder_(std::move(folder)) {
        const std::string options = "size=" + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

}  // namespace quarvel::test
