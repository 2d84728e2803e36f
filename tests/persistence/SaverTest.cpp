#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <stdexcept>

#include "corekit/persistence/BinarySaver.h"
#include "corekit/persistence/JsonSaver.h"
#include "platform/serialization/NrbfCodec.h"
#include "platform/serialization/NrbfError.h"
#include "platform/serialization/RecordJsonError.h"
#include "tests/common/DeadPid.h"
#include "tests/common/ReadGuard.h"
#include "tests/persistence/PersistenceFixture.h"
#include "tests/persistence/SaveRecords.h"
#include "tests/serialization/TestFiles.h"

namespace CoreKit {
namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Engine::ReturnsWithoutHanging;
using Saves::Progress;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Makes no folders, so the parent must exist first. The stream flushes and closes on return, so a
// saver built afterwards sees the complete bytes.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Progress Sample(int level) {
    Progress p;
    p.level = level;
    p.name = std::string(static_cast<size_t>(level), 'n');
    for (int i = 0; i < level; ++i)
        p.unlocked.push_back(i);
    p.spots = {{1.5f, -2}, {3, 4}};
    p.checkpoint = Saves::Spot{7, 8};
    return p;
}

// What differs between the two savers.
struct JsonKind {
    using Saver = JsonSaver<Progress>;
    static constexpr const char* File = "data.json";
    static constexpr const char* WriteFailure = "File save failed due to: ";
    static constexpr bool CreateLogged = true; // failing to make the temporary is a failed file save
    static std::vector<std::string> ReadFailure(const std::string& path, const std::string& why, bool) {
        return {"Couldn't read data from " + path + " due to: " + why};
    }
};
struct BinaryKind {
    using Saver = BinarySaver<Progress>;
    static constexpr const char* File = "data.bin";
    static constexpr const char* WriteFailure = "Serialization failed due to: ";
    static constexpr bool CreateLogged = false; // failing to open the file goes to the caller unlogged
    static std::vector<std::string> ReadFailure(const std::string&, const std::string& why, bool opened) {
        if (!opened) return {}; // as a file that cannot be opened
        return {"Deserialization failed due to: " + why};
    }
};

template <class Kind> class Savers : public PersistenceFixture {};
using Kinds = ::testing::Types<JsonKind, BinaryKind>;
TYPED_TEST_SUITE(Savers, Kinds);

TYPED_TEST(Savers, FirstLoadCreatesTheFileWithInit) {
    typename TypeParam::Saver saver;
    EXPECT_EQ(saver.GetPath(), this->DataFile(TypeParam::File).string());
    EXPECT_EQ(saver.BuildSavePath(), saver.GetPath());
    EXPECT_EQ(saver.EditorSavePath(), std::string("Assets/") + TypeParam::File);
    ASSERT_FALSE(fs::exists(this->DataFile(TypeParam::File)));

    Progress first = saver.Load();
    Progress expected;
    expected.Init();
    EXPECT_EQ(first, expected);
    EXPECT_TRUE(fs::exists(this->DataFile(TypeParam::File)));
    // The second load finds the file the first one wrote, so this also proves the initial record
    // survives being written and read.
    EXPECT_EQ(saver.Load(), expected);
    EXPECT_THAT(this->Lines(LogLevel::Error), IsEmpty());
}

TYPED_TEST(Savers, SaveOfNoRecordRaisesAndKeepsTheFile) {
    typename TypeParam::Saver saver;
    saver.Save(Sample(3));
    const std::string before = FileText(this->DataFile(TypeParam::File));
    try {
        saver.Save(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const NullDataError& e) {
        EXPECT_STREQ(e.what(), "Data cannot be null");
    }
    EXPECT_EQ(FileText(this->DataFile(TypeParam::File)), before);
    // Checks entries of every level, not just errors: neither the good save nor the refused one
    // may log.
    EXPECT_THAT(Engine::Log::Entries(), IsEmpty());
}

TYPED_TEST(Savers, DeleteThenLoadStartsAfresh) {
    typename TypeParam::Saver saver;
    saver.Delete(); // no file: nothing happens
    saver.Save(Sample(5));
    EXPECT_EQ(saver.Load(), Sample(5));
    saver.Delete();
    EXPECT_FALSE(fs::exists(this->DataFile(TypeParam::File)));
    // "first run" is the name Init gives; a record left over from before the delete would be
    // called "nnnnn".
    EXPECT_EQ(saver.Load().name, "first run");
    EXPECT_TRUE(fs::exists(this->DataFile(TypeParam::File)));
}

TYPED_TEST(Savers, InsideTheEditorTheFileIsUnderAssets) {
    const fs::path cwd = fs::current_path();
    // The editor path is relative, so the working directory is moved into the scratch folder to
    // keep Assets out of wherever the tests were started.
    fs::current_path(this->scratch.Path());
    Engine::AppPaths::SetInsideEditor(true);
    {
        typename TypeParam::Saver saver;
        EXPECT_EQ(saver.GetPath(), std::string("Assets/") + TypeParam::File);
        saver.Save(Sample(2));
        EXPECT_EQ(saver.Load(), Sample(2));
        // Asked on every call: leaving the editor moves the saver to the data folder.
        Engine::AppPaths::SetInsideEditor(false);
        EXPECT_EQ(saver.GetPath(), this->DataFile(TypeParam::File).string());
    }
    // Restored before the last checks, which name the files through the scratch folder and do not
    // depend on the working directory.
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(this->scratch / "Assets" / TypeParam::File));
    EXPECT_FALSE(fs::exists(this->DataFile(TypeParam::File)));
}

TYPED_TEST(Savers, ASaveFailingAtAnyStepLeavesThePreviousFile) {
    typename TypeParam::Saver saver;
    saver.Save(Sample(4));
    const std::string before = FileText(this->DataFile(TypeParam::File));

    // Fail the first, second, ... file operation of the next save until one runs through.
    Progress big = Sample(30000); // several pieces of writing
    int failAt = 0;
    AtomicFile::Step failedStep{};
    for (;; ++failAt) {
        int calls = 0;
        AtomicFile::SetFaultHook([&](AtomicFile::Step step) {
            if (calls++ == failAt) {
                failedStep = step;
                throw std::system_error(ENOSPC, std::generic_category(), "injected");
            }
        });
        Engine::Log::Clear();
        try {
            saver.Save(big);
        } catch (const std::system_error&) {
            SCOPED_TRACE("failure at operation " + std::to_string(failAt));
            EXPECT_EQ(FileText(this->DataFile(TypeParam::File)), before);
            EXPECT_EQ(saver.Load(), Sample(4));
            EXPECT_THAT(this->DataFolder(), ElementsAre(TypeParam::File)) << "a temporary was left behind";
            const bool logged = failedStep != AtomicFile::Step::Create || TypeParam::CreateLogged;
            if (logged) {
                EXPECT_THAT(this->Lines(LogLevel::Error),
                            ElementsAre(std::string(TypeParam::WriteFailure) + "injected: No space left on device"));
            } else {
                EXPECT_THAT(this->Lines(LogLevel::Error), IsEmpty());
            }
            continue;
        }
        break;
    }
    AtomicFile::SetFaultHook(nullptr);
    EXPECT_GE(failAt, 6) << "create, several writes, flush, close, rename";
    // The last step, after the rename, makes it last through a power cut; failing it loses nothing.
    EXPECT_EQ(failedStep, AtomicFile::Step::SyncFolder);
    EXPECT_EQ(saver.Load(), big);
}

TYPED_TEST(Savers, TheExtremeFloatsRoundTrip) {
    constexpr float Max = std::numeric_limits<float>::max();
    constexpr float Tiny = std::numeric_limits<float>::denorm_min();
    typename TypeParam::Saver saver;
    Progress p = Sample(1);
    p.spots = {{Max, -Max}, {Tiny, -Tiny}, {std::numeric_limits<float>::min(), -0.0f}};
    p.checkpoint = Saves::Spot{-Max, Max};
    saver.Save(p);
    EXPECT_EQ(saver.Load(), p);
    EXPECT_THAT(this->Lines(LogLevel::Error), IsEmpty());
}

TYPED_TEST(Savers, RecordsOfTwoTypesShareOneFile) {
    typename TypeParam::Saver progress;
    using OtherSaver =
        std::conditional_t<std::is_same_v<TypeParam, JsonKind>, JsonSaver<Saves::Options>, BinarySaver<Saves::Options>>;
    OtherSaver options;
    EXPECT_EQ(progress.GetPath(), options.GetPath());
    progress.Save(Sample(2));
    options.Save(Saves::Options{});
    EXPECT_TRUE(options.Load().music);
    EXPECT_THROW(progress.Load(), std::runtime_error);
    EXPECT_THAT(this->Lines(LogLevel::Error), ElementsAre(HasSubstr("Deserialization failed due to: ")));
}

TYPED_TEST(Savers, AFolderInThePlaceOfTheFileIsRefused) {
    typename TypeParam::Saver saver;
    fs::create_directories(this->DataFile(TypeParam::File));
    EXPECT_THROW(saver.Load(), std::system_error);
    EXPECT_THROW(saver.Save(Sample(1)), std::system_error);
    EXPECT_TRUE(fs::is_directory(this->DataFile(TypeParam::File)));
}

TYPED_TEST(Savers, APipeADeviceOrAnOversizedFileIsRefusedAtOnceAndKept) {
    typename TypeParam::Saver saver;
    const fs::path file = this->DataFile(TypeParam::File);
    fs::create_directories(file.parent_path());
    struct Bad {
        const char* label;
        void (*make)(const fs::path&);
        const char* expected;
        bool opened; // refused after the file was opened, as a regular file
    };
    const Bad bads[] = {
        {"a named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "is a named pipe, not a regular file", false},
        {"a link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "is a device, not a regular file", false},
        {"a file past the cap",
         [](const fs::path& f) {
             WriteFile(f, "");
             fs::resize_file(f, SaveLocation::MaxBytes + 1); // sparse: nothing is written
         },
         "is larger than 64 MiB", true},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.label);
        fs::remove(file);
        bad.make(file);
        const fs::file_status before = fs::symlink_status(file);
        Engine::Log::Clear();
        std::string why;
        const auto load = [&] {
            try {
                saver.Load();
                ADD_FAILURE() << "loaded";
            } catch (const std::system_error& e) {
                why = e.what();
            }
        };
        ReturnsWithoutHanging(load, file, SaveLocation::MaxBytes);
        EXPECT_EQ(why, file.string() + " " + bad.expected);
        EXPECT_THAT(this->Lines(LogLevel::Error),
                    ElementsAreArray(TypeParam::ReadFailure(file.string(), why, bad.opened)));
        EXPECT_EQ(fs::symlink_status(file).type(), before.type()) << "the refused file is left as it was";
    }
    fs::remove(file);
}

TYPED_TEST(Savers, ASaveRemovesTheTemporariesOfKilledSavesOnly) {
    typename TypeParam::Saver saver;
    saver.Save(Sample(1));
    const std::string dead = std::to_string(Engine::DeadPid());
    const std::string live = std::to_string(::getpid());
    const std::string file = TypeParam::File;
    struct Temporary {
        std::string name;
        bool kept;
    };
    const Temporary temporaries[] = {
        {file + ".tmp-" + dead + "-0", false},  {file + ".tmp-" + dead + "-17", false},
        {file + ".tmp-" + live + "-99", true},  // perhaps being written by another thread
        {"other.bin.tmp-" + dead + "-0", true}, // not this file's
        {file + ".tmp-" + dead, true},          // not a temporary's name
    };
    for (const Temporary& t : temporaries)
        WriteFile(this->DataFile(t.name.c_str()), "half a save");
    saver.Save(Sample(2));
    for (const Temporary& t : temporaries)
        EXPECT_EQ(fs::exists(this->DataFile(t.name.c_str())), t.kept) << t.name;
    EXPECT_EQ(saver.Load(), Sample(2));
}

TYPED_TEST(Savers, NoDataFolderFailsTheSaveWithItsReason) {
    // A regular file stands where a parent folder is needed, so creating the data folder fails
    // whatever rights the tests run with.
    WriteFile(this->scratch / "plain-file", "x");
    Engine::AppPaths::SetDataDirOverride(this->scratch / "plain-file" / "data");
    typename TypeParam::Saver saver; // the folder is asked for now, and cannot be made
    EXPECT_TRUE(saver.BuildSavePath().empty());
    EXPECT_THROW(saver.Save(Sample(1)), std::runtime_error);
    // The log text is checked for JSON only; for the binary saver the test asks just for the
    // exception.
    if (std::is_same_v<TypeParam, JsonKind>) {
        EXPECT_THAT(this->Lines(LogLevel::Error), ElementsAre(HasSubstr("File save failed due to: no data folder: ")));
    }
}

using JsonFiles = PersistenceFixture;

TEST_F(JsonFiles, AreOneLineOfTheRecordsFields) {
    JsonSaver<Progress> saver;
    saver.Save(Sample(2));
    EXPECT_EQ(
        FileText(DataFile("data.json")),
        R"({"level":2,"name":"nn","unlocked":[0,1],"spots":[{"x":1.5,"y":-2},{"x":3,"y":4}],"checkpoint":{"x":7,"y":8}})");
}

TEST_F(JsonFiles, MalformedTextIsRefusedWithTheConversionsMessage) {
    fs::create_directories(scratch / "data");
    WriteFile(DataFile("data.json"), "{\"level\": 3,");
    JsonSaver<Progress> saver;
    EXPECT_THROW(saver.Load(), Engine::RecordJsonError);
    EXPECT_THAT(Lines(LogLevel::Error),
                ElementsAre(HasSubstr("Deserialization failed due to: not valid JSON at byte")));
    EXPECT_EQ(FileText(DataFile("data.json")), "{\"level\": 3,") << "a refused file is kept";
}

TEST_F(JsonFiles, UnreadableFileIsLoggedWithItsPath) {
    // Creates a directory under the data file's own name, so the path exists but cannot be read as
    // a file.
    fs::create_directories(DataFile("data.json"));
    JsonSaver<Progress> saver;
    EXPECT_THROW(saver.Load(), std::system_error);
    EXPECT_THAT(Lines(LogLevel::Error),
                ElementsAre(HasSubstr("Couldn't read data from " + DataFile("data.json").string() + " due to: ")));
}

TEST_F(JsonFiles, RecordsWithNoJsonFormAreRefusedBeforeTheFile) {
    JsonSaver<Progress> saver;
    saver.Save(Sample(1));
    Progress bad = Sample(2);
    // The byte 0xFF never occurs in UTF-8, so the name has no JSON text. The error gives the
    // field's path, and the earlier record must still load.
    bad.name = "\xff";
    EXPECT_THROW(saver.Save(bad), Engine::RecordJsonError);
    EXPECT_THAT(Lines(LogLevel::Error), ElementsAre(HasSubstr("Serialization failed due to: field /name")));
    EXPECT_EQ(saver.Load(), Sample(1));
}

using BinaryFiles = PersistenceFixture;

TEST_F(BinaryFiles, BigThenSmallLoadsTheSmallOne) {
    BinarySaver<Progress> saver;
    saver.Save(Sample(2000));
    const auto bigSize = fs::file_size(DataFile("data.bin"));
    saver.Save(Sample(2));
    EXPECT_EQ(saver.Load(), Sample(2));
    EXPECT_LT(fs::file_size(DataFile("data.bin")), bigSize) << "a save replaces the whole file";
}

TEST_F(BinaryFiles, BytesPastTheEndOfMessageAreNotRead) {
    // As older saves, which wrote over a longer file, left them: a small graph, then the tail of a big one.
    const std::string big = Engine::NrbfCodec::Encode(Sample(300));
    const std::string small = Engine::NrbfCodec::Encode(Sample(2));
    fs::create_directories(scratch / "data");
    // The result is as long as the big encoding. This needs big to be at least as long as small,
    // or substr throws.
    WriteFile(DataFile("data.bin"), small + big.substr(small.size()));
    BinarySaver<Progress> saver;
    EXPECT_EQ(saver.Load(), Sample(2));
}

TEST_F(BinaryFiles, AnotherProgramsFileReadsWhenTheSaverIsToldItsLibrary) {
    const std::string theirs = Engine::VectorFile("text-unicode.bin");
    fs::create_directories(scratch / "data");
    WriteFile(DataFile("data.bin"), theirs);

    BinarySaver<Demo::TextRecord> ours; // expects this game's library
    EXPECT_THROW(ours.Load(), Engine::NrbfError);
    EXPECT_THAT(Lines(LogLevel::Error), ElementsAre(HasSubstr("is from library 'NrbfPeer, Version=0.0.0.0")));
    EXPECT_EQ(FileText(DataFile("data.bin")), theirs) << "a refused file is kept";

    BinarySaver<Demo::TextRecord> saver{std::string(Demo::PeerLibrary)};
    const Demo::TextRecord t = saver.Load();
    EXPECT_EQ(t.text, "\u00dcn\u00efc\u00f8d\u00e9 \u2713");
    EXPECT_EQ(t.longText.size(), 130u);
    saver.Save(t);
    EXPECT_EQ(FileText(DataFile("data.bin")), theirs) << "written back as the other program wrote it";
}

// The default library comes from the project that builds the libraries (this one: the files stay as
// they were); a client's own replaces it for every saver made after, but not a record's own.
TEST_F(BinaryFiles, TheDefaultLibraryIsTheProjectsAndCanBeSet) {
    EXPECT_EQ(Engine::NrbfCodec::DefaultLibrary(), "Woodline, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    const std::string client = "Client, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    Engine::NrbfCodec::SetDefaultLibrary(client);
    BinarySaver<Progress> saver;
    const std::string branded = BinarySaver<Saves::Branded>().Library();
    Engine::NrbfCodec::SetDefaultLibrary("Woodline, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(saver.Library(), client);
    EXPECT_EQ(branded, Saves::Branded::NrbfLibrary);
    saver.Save(Progress{});
    const std::string bytes = FileText(DataFile("data.bin"));
    EXPECT_NE(bytes.find(client), std::string::npos);
    EXPECT_EQ(bytes.find("Woodline"), std::string::npos);
    EXPECT_THROW(Engine::NrbfCodec::SetDefaultLibrary(""), std::invalid_argument);
}

TEST_F(BinaryFiles, ARecordTypeNamesItsLibrary) {
    BinarySaver<Saves::Branded> saver;
    EXPECT_EQ(saver.Library(), Saves::Branded::NrbfLibrary);
    EXPECT_EQ(BinarySaver<Progress>().Library(), Engine::NrbfCodec::DefaultLibrary());
    Saves::Branded b;
    b.level = 9;
    saver.Save(b);
    const std::string bytes = FileText(DataFile("data.bin"));
    EXPECT_NE(bytes.find(std::string(Saves::Branded::NrbfLibrary)), std::string::npos);
    EXPECT_EQ(bytes.find("Woodline"), std::string::npos);
    EXPECT_EQ(saver.Load().level, 9);
}

TEST_F(BinaryFiles, CorruptFileIsRefusedWithWhereItBreaks) {
    std::string bytes = Engine::NrbfCodec::Encode(Sample(2));
    // Cuts the end off a valid encoding, so decoding starts well and then runs out of bytes; the
    // logged message must say at which byte.
    bytes.resize(bytes.size() - 10);
    fs::create_directories(scratch / "data");
    WriteFile(DataFile("data.bin"), bytes);
    BinarySaver<Progress> saver;
    EXPECT_THROW(saver.Load(), Engine::NrbfError);
    EXPECT_THAT(Lines(LogLevel::Error), ElementsAre(HasSubstr("Deserialization failed due to: MS-NRBF data, byte ")));
}

} // namespace
} // namespace CoreKit
