/*
 * Checks what happens around the start of an Application: missingDisplay() must give a reason
 * exactly when the environment names neither a Qt platform nor a display, and numbers must keep
 * the decimal point for a user with a German locale. Both tests set up their conditions through
 * ScopedEnv, whose changes last until the end of the enclosing block. The environment is
 * process-wide and is read at start, so the variables have to be in place before the call or
 * object under test.
 */
#include "platform/messages.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace quarvel::platform {
namespace {

// Sets (or, with nullptr, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because the setenv or unsetenv below may invalidate the pointer
        // from getenv. An unset variable leaves old_ empty, which is not the same as a variable
        // set to "".
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, perhaps over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Start, WithoutAnyDisplayTheReasonIsGivenBeforeQtStarts) {
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        bool missing;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true},      {nullptr, "", "", true},  // set but empty is no display either
        {nullptr, ":99", nullptr, false},       {nullptr, nullptr, "wayland-0", false},
        {"offscreen", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        // All three variables are set or removed for every row, so the machine's own display
        // cannot leak into a case. They are restored at the end of each round.
        const ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        const ScopedEnv display("DISPLAY", c.display);
        const ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        const std::optional<std::string> reason = missingDisplay();
        EXPECT_EQ(reason.has_value(), c.missing)
            << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.wayland ? c.wayland : "-");
        if (reason) {
            EXPECT_NE(reason->find("DISPLAY"), std::string::npos) << *reason;
        }
    }
}

TEST(Start, NumbersKeepTheDecimalPointUnderAGermanUser) {
    {
        // The probe lives in its own block so that it is gone before Application starts.
        const test::GermanLocale german;
        if (!german.active()) {
            GTEST_SKIP() << "no German locale on this machine";
        }
    }
    // Qt takes the user's locale from the environment when it starts.
    const ScopedEnv language("LC_ALL", "de_DE.UTF-8");
    // A platform already chosen by the caller is kept; otherwise the test needs no screen.
    const ScopedEnv platform("QT_QPA_PLATFORM",
                             std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen");
    int argc = 1;
    char name[] = "platform_start_tests";
    char* argv[] = {name, nullptr};
    {
        Application application(argc, argv);
        // With nullptr setlocale only asks. Characters must follow the user while numbers stay in
        // "C".
        const std::string characters = std::setlocale(LC_CTYPE, nullptr);
        EXPECT_NE(characters.find("de_DE"), std::string::npos) << "the user's locale is in force: " << characters;
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        char text[32];
        std::snprintf(text, sizeof text, "%f", 0.5);
        EXPECT_STREQ(text, "0.500000");
        EXPECT_EQ(std::atof("0.5"), 0.5);
        // Parsing stops at the comma and gives 0; a German LC_NUMERIC would give 0.5 here.
        EXPECT_EQ(std::atof("0,5"), 0.0);
    }
    // ScopedEnv restores the environment but not the process locale, so that is reset by hand for
    // later tests.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace quarvel::platform
