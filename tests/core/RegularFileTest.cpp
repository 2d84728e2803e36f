// The shared reader of files that must be regular files: what it refuses, in what words, and where its cap lies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "platform/core/RegularFile.h"
#include "tests/common/ReadGuard.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

TEST(CoreRegularFile, ReadsUpToTheCapAndRefusesWhatIsNoRegularFile) {
    ScratchDir dir;
    std::ofstream(dir / "ten", std::ios::binary) << "0123456789";
    std::ofstream(dir / "empty", std::ios::binary).close();
    fs::create_symlink(dir / "ten", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    using Kind = RegularFileError::Kind;
    struct Case {
        fs::path file;
        size_t cap;
        std::optional<Kind> refused; // none: read
        std::string text;            // what is read, or the refusal's words after the path
    };
    const Case cases[] = {
        {dir / "ten", 10, std::nullopt, "0123456789"},
        {dir / "link", 10, std::nullopt, "0123456789"},
        {dir / "empty", 0, std::nullopt, ""},
        {dir / "ten", 9, Kind::TooLarge, "is larger than 9 bytes"},
        {dir / "ten", 0, Kind::TooLarge, "is larger than 0 bytes"},
        {dir / "pipe", 10, Kind::NotRegular, "is a named pipe, not a regular file"},
        {"/dev/null", 10, Kind::NotRegular, "is a device, not a regular file"},
        {dir.Path(), 10, Kind::Folder, "is a folder, not a regular file"},
        {dir / "none", 10, Kind::CannotOpen, "cannot be opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string() + ", at most " + std::to_string(c.cap));
        ReturnsWithoutHanging(
            [&] {
                try {
                    EXPECT_EQ(RegularFile::Read(c.file, c.cap), c.text);
                    EXPECT_FALSE(c.refused) << "read";
                } catch (const RegularFileError& e) {
                    ASSERT_TRUE(c.refused) << e.what();
                    EXPECT_EQ(e.kind(), *c.refused);
                    EXPECT_EQ(std::string(e.what()), c.file.string() + " " + c.text);
                }
            },
            dir / "pipe");
    }
}

} // namespace
