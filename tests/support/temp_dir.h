// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace quarvel::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The full name of `name` inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes `content` to `name` inside the folder and returns its full name.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file, or "<missing>" when it cannot be read.
std::string readFile(const std::string& path);

// Sets LC_ALL to a German locale for the lifetime of the object, if the
// machine has one (the tests check that files keep the decimal point).
class GermanLocale {
public:
    GermanLocale();
    ~GermanLocale();
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

}  // namespace quarvel::test
