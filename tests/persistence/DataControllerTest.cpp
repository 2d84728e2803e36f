#include <gmock/gmock.h>

#include <fstream>

#include "corekit/persistence/DataController.h"
#include "platform/serialization/NrbfError.h"
#include "platform/serialization/RecordJsonError.h"
#include "tests/persistence/PersistenceFixture.h"
#include "tests/persistence/SaveRecords.h"

namespace CoreKit {
namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* NotInitialized = "DataController is not initialized, initializing with Json save type";
constexpr const char* AlreadyInitialized = "DataController is already initialized.";

using Controllers = PersistenceFixture;

TEST_F(Controllers, FirstUseInitialisesWithJsonAndSaysSoOnce) {
    auto& c = DataController<Saves::ProgressA>::Instance();
    EXPECT_EQ(&c, &DataController<Saves::ProgressA>::Instance());
    // With no file yet, loading yields a record named "first run" and also writes it to disk; the
    // second Load below finds the controller initialised and logs nothing more.
    EXPECT_EQ(c.Load().name, "first run");
    EXPECT_TRUE(fs::exists(DataFile("data.json")));
    c.Load();
    EXPECT_THAT(Lines(LogLevel::Info), ElementsAre(NotInitialized));
    EXPECT_THAT(Lines(LogLevel::Error), IsEmpty());

    // Initialising afterwards keeps the JSON saver.
    c.Initialize(SaveType::Binary);
    Saves::ProgressA p;
    p.level = 9;
    c.Save(p);
    EXPECT_FALSE(fs::exists(DataFile("data.bin")));
    EXPECT_EQ(c.Load().level, 9);
    EXPECT_THAT(Lines(LogLevel::Info), ElementsAre(NotInitialized, AlreadyInitialized));
}

TEST_F(Controllers, ForceInitializeSwitchesAnInitialisedController) {
    auto& c = DataController<Saves::ProgressB>::Instance();
    c.Initialize(SaveType::Json);
    // Initialize has to come first here: a forced saver survives the next use only once the
    // controller counts as initialised.
    c.ForceInitialize(SaveType::Binary);
    Saves::ProgressB p;
    p.level = 4;
    c.Save(p);
    EXPECT_TRUE(fs::exists(DataFile("data.bin")));
    EXPECT_FALSE(fs::exists(DataFile("data.json")));
    EXPECT_EQ(c.Load().level, 4);
    c.Delete();
    EXPECT_FALSE(fs::exists(DataFile("data.bin")));
    EXPECT_THAT(Engine::Log::Entries(), IsEmpty());
}

TEST_F(Controllers, ForceInitializeBeforeInitializeIsReplacedByTheCheck) {
    auto& c = DataController<Saves::ProgressC>::Instance();
    c.ForceInitialize(SaveType::Binary);
    // Forcing a saver does not mark the controller as initialised, so this first Save still runs
    // the check, which logs and puts the JSON saver in place of the binary one.
    c.Save(Saves::ProgressC{});
    EXPECT_TRUE(fs::exists(DataFile("data.json")));
    EXPECT_FALSE(fs::exists(DataFile("data.bin")));
    EXPECT_THAT(Lines(LogLevel::Info), ElementsAre(NotInitialized));
}

TEST_F(Controllers, AnUnknownSaveTypeLeavesNoSaverAndEveryUseSaysSo) {
    auto& c = DataController<Saves::ProgressD>::Instance();
    c.Initialize(static_cast<SaveType>(7));
    Saves::ProgressD p;
    p.level = 3;
    c.Save(p);
    EXPECT_EQ(c.Load().level, 0) << "a fresh record, without Init";
    c.Delete();
    c.SaveConcurrent(p);
    c.LoadConcurrent();
    EXPECT_THAT(Lines(LogLevel::Error), ::testing::Each(HasSubstr("DataController has no saver")));
    // The Each matcher also passes on an empty list, so the count matters: Save, Load, Delete and
    // the two concurrent calls give one line apiece, and Initialize adds none.
    EXPECT_EQ(Lines(LogLevel::Error).size(), 5u);
    EXPECT_FALSE(fs::exists(DataFile("data.json")) || fs::exists(DataFile("data.bin")));
}

TEST_F(Controllers, ConcurrentSaveAndLoadRunTheSaver) {
    auto& c = DataController<Saves::ProgressE>::Instance();
    c.Initialize(SaveType::Binary);
    EXPECT_EQ(c.LoadConcurrent().name, "first run");
    Saves::ProgressE p;
    p.level = 12;
    p.spots = {{1, 2}};
    c.SaveConcurrent(p);
    EXPECT_EQ(c.LoadConcurrent(), p);
    EXPECT_EQ(c.Load(), p);
}

TEST_F(Controllers, WorkerFailuresReachTheCaller) {
    auto& json = DataController<Saves::ProgressF>::Instance();
    json.Initialize(SaveType::Json);
    EXPECT_THROW(json.SaveConcurrent(nullptr), NullDataError);
    fs::create_directories(scratch / "data");
    std::ofstream(DataFile("data.json")) << "not json";
    EXPECT_THROW(json.LoadConcurrent(), Engine::RecordJsonError);
    EXPECT_THROW(json.Load(), Engine::RecordJsonError); // the plain calls pass failures on alike

    auto& binary = DataController<Saves::ProgressG>::Instance();
    binary.Initialize(SaveType::Binary);
    std::ofstream(DataFile("data.bin")) << "not a graph";
    EXPECT_THROW(binary.LoadConcurrent(), Engine::NrbfError);
    Saves::ProgressG bad;
    bad.name = "\xff";
    EXPECT_THROW(binary.SaveConcurrent(bad), Engine::NrbfError);
    EXPECT_THAT(Lines(LogLevel::Error),
                ElementsAre(HasSubstr("Deserialization failed due to: "), HasSubstr("Deserialization failed due to: "),
                            HasSubstr("Deserialization failed due to: MS-NRBF data, byte 0"),
                            HasSubstr("Serialization failed due to: ")));
}

} // namespace
} // namespace CoreKit
