/*
 * Gives a test its own folder on disk, whole-file writing and reading, and a process-wide locale
 * that is put back afterwards.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quarvel::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-test-XXXXXX").string();
    // mkdtemp fills in the six X in place, so it gets a writable buffer and `pattern` holds the
    // real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error_code, a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    std::string full = file(name);
    std::ofstream(full, std::ios::binary) << content;
    return full;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

GermanLocale::GermanLocale() {
    const char* now = std::setlocale(LC_ALL, nullptr);
    // Copied, since a later setlocale may overwrite the returned string.
    previous_ = now != nullptr ? now : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            active_ = true;
            return;
        }
    }
}

GermanLocale::~GermanLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
}

}  // namespace quarvel::test
