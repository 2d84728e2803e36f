#include "platform/services/AppPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/common/ScratchDir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Keeps an unset variable apart from one set to an empty string. The value is copied because the
// pointer from getenv may stop being valid once the environment changes.
std::optional<std::string> GetEnv(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// No value means the variable is removed, so handing back what GetEnv returned restores the
// earlier state exactly. The 1 lets setenv replace a value that is already there.
void PutEnv(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

class ServicesAppPaths : public ::testing::Test {
protected:
    // The saved values below are member initialisers and so are taken before this line changes
    // HOME.
    void SetUp() override { PutEnv("HOME", home.string()); }
    // Runs after a failed check too, so later tests do not inherit an override into a scratch
    // folder that is gone.
    void TearDown() override {
        AppPaths::SetDataDirOverride("");
        AppPaths::SetCacheDirOverride("");
        PutEnv("XDG_DATA_HOME", savedXdg);
        PutEnv("XDG_CACHE_HOME", savedCache);
        PutEnv("HOME", savedHome);
    }

    std::optional<std::string> savedXdg = GetEnv("XDG_DATA_HOME");
    std::optional<std::string> savedCache = GetEnv("XDG_CACHE_HOME");
    std::optional<std::string> savedHome = GetEnv("HOME");
    ScratchDir scratch;
    // Must stay below scratch: members are initialised in the order they are declared, and this
    // one is built from it.
    fs::path home = scratch / "home";
};

TEST_F(ServicesAppPaths, ResolvesFromEnvironmentAndCreatesTheFolder) {
    const fs::path fromHome = home / ".local" / "share" / "woodline";
    struct Case {
        const char* label;
        std::optional<std::string> xdg;
        fs::path expected;
    };
    // An empty or relative XDG value counts as unset. The three fallback cases share one folder,
    // so the first creates it and the others must cope with finding it there.
    const Case cases[] = {
        {"xdg set", (scratch / "xdg" / "deep").string(), scratch / "xdg" / "deep" / "woodline"},
        {"xdg empty", std::string(), fromHome},
        {"xdg unset", std::nullopt, fromHome},
        {"xdg relative", std::string("relative/data"), fromHome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PutEnv("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(AppPaths::DataDir(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

TEST_F(ServicesAppPaths, OverrideWinsUntilCleared) {
    PutEnv("XDG_DATA_HOME", (scratch / "xdg").string());
    const fs::path chosen = scratch / "chosen" / "nested";

    AppPaths::SetDataDirOverride(chosen);
    // The override is used as it stands, with no "woodline" added, unlike a folder taken from the
    // environment.
    EXPECT_EQ(AppPaths::DataDir(), chosen);
    EXPECT_TRUE(fs::is_directory(chosen));

    AppPaths::SetDataDirOverride("");
    EXPECT_EQ(AppPaths::DataDir(), scratch / "xdg" / "woodline");
}

// The default is this tree's project name in lower case; a client's name replaces it in both folders,
// and a name that would leave the XDG folders is refused, keeping the one before.
TEST_F(ServicesAppPaths, ApplicationNameNamesBothFolders) {
    EXPECT_EQ(AppPaths::ApplicationName(), "woodline");
    PutEnv("XDG_DATA_HOME", (scratch / "xdg").string());
    PutEnv("XDG_CACHE_HOME", (scratch / "xdg-cache").string());

    AppPaths::SetApplicationName("Client Tool");
    EXPECT_EQ(AppPaths::DataDir(), scratch / "xdg" / "Client Tool");
    EXPECT_EQ(AppPaths::CacheDir(), scratch / "xdg-cache" / "Client Tool");
    PutEnv("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(AppPaths::DataDir(), home / ".local" / "share" / "Client Tool");

    const std::string refused[] = {"", ".", "..", "a/b", "/abs", std::string("a\0b", 3)};
    for (const std::string& bad : refused) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(AppPaths::SetApplicationName(bad), std::invalid_argument);
        EXPECT_EQ(AppPaths::ApplicationName(), "Client Tool");
    }
    AppPaths::SetApplicationName("woodline");
}

TEST_F(ServicesAppPaths, CacheFolderFollowsItsOverrideThenTheDataOverrideThenTheEnvironment) {
    const fs::path fromHome = home / ".cache" / "woodline";
    struct Case {
        const char* label;
        std::optional<std::string> xdg;
        fs::path cacheOverride, dataOverride, expected;
    };
    // With only the data override set, the cache goes into its "cache" subfolder even though the
    // XDG variable names another place.
    const Case cases[] = {
        {"xdg set", (scratch / "xdg-cache").string(), {}, {}, scratch / "xdg-cache" / "woodline"},
        {"xdg unset", std::nullopt, {}, {}, fromHome},
        {"xdg relative", std::string("relative/cache"), {}, {}, fromHome},
        {"under the data override", (scratch / "xdg-cache").string(), {}, scratch / "data", scratch / "data" / "cache"},
        {"its own override first", std::nullopt, scratch / "own", scratch / "data", scratch / "own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PutEnv("XDG_CACHE_HOME", c.xdg);
        // Both are set on every pass, as an empty path clears what the case before left behind.
        AppPaths::SetCacheDirOverride(c.cacheOverride);
        AppPaths::SetDataDirOverride(c.dataOverride);
        EXPECT_EQ(AppPaths::CacheDir(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
    AppPaths::SetCacheDirOverride("");
    AppPaths::SetDataDirOverride("");
    PutEnv("XDG_CACHE_HOME", std::nullopt);
    // SetUp gave HOME a value, so it has to go as well before nothing is left to resolve from.
    PutEnv("HOME", std::nullopt);
    EXPECT_THROW(AppPaths::CacheDir(), std::runtime_error);
}

TEST_F(ServicesAppPaths, UncreatableFolderThrowsNamingThePath) {
    const fs::path file = scratch / "a-file";
    std::ofstream(file) << "x";

    // The file blocks the folder in two ways: by having its very name, and by standing where a
    // parent folder is needed.
    for (const fs::path& dir : {file, file / "below"}) {
        SCOPED_TRACE(dir.string());
        AppPaths::SetDataDirOverride(dir);
        // Caught by hand because the message is checked too: it must contain the path that could
        // not be created.
        try {
            AppPaths::DataDir();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos) << e.what();
        }
    }
}

TEST_F(ServicesAppPaths, NoHomeAndNoXdgThrows) {
    PutEnv("XDG_DATA_HOME", std::nullopt);
    PutEnv("HOME", std::nullopt);
    EXPECT_THROW(AppPaths::DataDir(), std::runtime_error);
}

} // namespace
} // namespace Engine
