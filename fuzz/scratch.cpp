/*
 * Keeps one temporary folder per process, made on the first request and filled by name; exit
 * handlers delete it, so an abort leaves the last input's files behind.
 */
#include "fuzz/scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quarvel::fuzz {

namespace {

std::string makeFolder() {
    struct stat info {};
    const char* base = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/quarvel-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("quarvel fuzz: cannot create a scratch folder");
        std::abort();
    }
    return pattern;
}

void removeFolder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which in an exit handler
    // would terminate the process.
    std::filesystem::remove_all(scratchFolder(), ignored);
}

}  // namespace

const std::string& scratchFolder() {
    static const std::string folder = makeFolder();
    // Must follow folder: exit runs in reverse order, so removeFolder still finds the string
    // alive.
    static const bool registered = std::atexit(removeFolder) == 0;
    (void)registered;
    return folder;
}

std::string writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = scratchFolder() + "/" + name;
    // Truncation keeps a shorter input from retaining the tail of an earlier one with the same
    // name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

}  // namespace quarvel::fuzz
