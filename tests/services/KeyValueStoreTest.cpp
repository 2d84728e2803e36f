#include "platform/services/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/AppPaths.h"
#include "tests/common/ScratchDir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened yields an empty
// string rather than a failure.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the new content is in the file
// before the caller's next line opens it. Older content is cut off first.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs fixed SQL on a file through a separate connection, as another tool would.
void ExecOn(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied and the connection closed before the assertion, because a failing
    // ASSERT returns at once and would skip both. It returns only from this helper; the calling
    // test runs on.
    std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Finds databases the store has renamed as damaged. Their journal copies share the prefix and are
// left out, so one damaged database counts once even when three files moved. The order of the
// result is whatever the directory iterator gives.
std::vector<fs::path> MovedAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("keyvalues.sqlite.corrupt-", 0) == 0 && name.find("-journal") == std::string::npos &&
            name.find("-wal") == std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

bool LoggedError(const std::string& fragment) { return Log::Contains(LogLevel::Error, fragment); }

class ServicesKeyValueStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before Open, so that an error logged while opening still counts against the
        // test.
        Log::Clear();
        ASSERT_TRUE(KeyValueStore::Open(file));
    }
    void TearDown() override {
        KeyValueStore::Close();
        AppPaths::SetDataDirOverride("");
    }

    void Reopen() { Reopen(file); }
    // Values read after this have to come from the file at `at`, since Close drops what was only
    // kept in memory. Without the Close, a getter could pass on a value that was not saved.
    void Reopen(const fs::path& at) {
        KeyValueStore::Close();
        ASSERT_TRUE(KeyValueStore::Open(at));
    }

    // Must stay declared before `file`, whose initialiser uses it. The folder is removed when the
    // fixture is destroyed, after TearDown has closed the store's connection.
    ScratchDir scratch;
    fs::path file = scratch / "keyvalues.sqlite";
};

TEST_F(ServicesKeyValueStore, ValuesOfEachTypeSurviveReopening) {
    const int ints[] = {0, -1, 42, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const float floats[] = {0.1f,
                            -0.0f,
                            3.4e38f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    const std::string strings[] = {"", "plain", "ünïcødé ключ 鍵", "nul\0inside"s, std::string(100000, 'x')};

    for (size_t i = 0; i < std::size(ints); ++i)
        KeyValueStore::SetInt("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i)
        KeyValueStore::SetFloat("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(strings); ++i)
        KeyValueStore::SetString("s" + std::to_string(i), strings[i]);
    KeyValueStore::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Reopen();

    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(KeyValueStore::GetInt("i" + std::to_string(i), 7), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i) {
        float got = KeyValueStore::GetFloat("f" + std::to_string(i), 7.0f);
        EXPECT_EQ(got, floats[i]);
        EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
    }
    for (size_t i = 0; i < std::size(strings); ++i) {
        EXPECT_EQ(KeyValueStore::GetString("s" + std::to_string(i), "default"), strings[i]) << i;
    }
    EXPECT_TRUE(std::isnan(KeyValueStore::GetFloat("nan", 7.0f)));

    // A healthy file must never be taken for a damaged one.
    EXPECT_TRUE(MovedAside(scratch.Path()).empty());
    EXPECT_FALSE(LoggedError(""));
}

TEST_F(ServicesKeyValueStore, AbsentKeysGiveTheDefault) {
    EXPECT_FALSE(KeyValueStore::HasKey("absent"));
    EXPECT_EQ(KeyValueStore::GetInt("absent"), 0);
    EXPECT_EQ(KeyValueStore::GetInt("absent", -5), -5);
    EXPECT_EQ(KeyValueStore::GetFloat("absent"), 0.0f);
    EXPECT_EQ(KeyValueStore::GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(KeyValueStore::GetString("absent"), "");
    EXPECT_EQ(KeyValueStore::GetString("absent", "fallback"), "fallback");
}

// A key holds one value of one type. A getter of another type returns its default and does not
// convert: after 5 is replaced by "five", GetInt gives -1, neither the old 5 nor a parsed number.
// Even 5.0f, which would fit an int exactly, is not readable through GetInt.
TEST_F(ServicesKeyValueStore, SettingAnotherTypeReplacesTheValue) {
    KeyValueStore::SetInt("k", 5);
    KeyValueStore::SetString("k", "five");
    EXPECT_EQ(KeyValueStore::GetString("k"), "five");
    EXPECT_EQ(KeyValueStore::GetInt("k", -1), -1);
    EXPECT_EQ(KeyValueStore::GetFloat("k", -1.0f), -1.0f);

    KeyValueStore::SetFloat("k", 5.0f);
    EXPECT_EQ(KeyValueStore::GetFloat("k"), 5.0f);
    EXPECT_EQ(KeyValueStore::GetInt("k", -1), -1);
    EXPECT_EQ(KeyValueStore::GetString("k", "none"), "none");

    // Digits stored as text stay text.
    KeyValueStore::SetString("k", "12");
    EXPECT_EQ(KeyValueStore::GetInt("k", -1), -1);
}

TEST_F(ServicesKeyValueStore, DeleteKeyAndDeleteAll) {
    KeyValueStore::SetInt("a", 1);
    KeyValueStore::SetFloat("b", 2.0f);
    KeyValueStore::SetString("c", "3");
    EXPECT_TRUE(KeyValueStore::HasKey("a"));

    KeyValueStore::DeleteKey("a");
    // Deleting a key that is not there is allowed and logs no error, as the last check of this
    // test confirms.
    KeyValueStore::DeleteKey("never-set");
    EXPECT_FALSE(KeyValueStore::HasKey("a"));
    EXPECT_EQ(KeyValueStore::GetInt("a", -1), -1);
    EXPECT_TRUE(KeyValueStore::HasKey("b"));

    KeyValueStore::DeleteAll();
    // Shows that DeleteAll reached the file; without it the checks below could be answered from
    // memory.
    Reopen();
    EXPECT_FALSE(KeyValueStore::HasKey("b"));
    EXPECT_FALSE(KeyValueStore::HasKey("c"));

    KeyValueStore::SetInt("a", 4);
    EXPECT_EQ(KeyValueStore::GetInt("a"), 4);
    EXPECT_FALSE(LoggedError(""));
}

TEST_F(ServicesKeyValueStore, KeysAreMatchedExactlyWhateverTheyContain) {
    const std::string keys[] = {
        "it's",
        "\"quoted\"",
        "'; DROP TABLE keyvalues; --",
        "a' OR '1'='1",
        "%",
        "_",
        "?1",
        "A",
        "a",
        "ключ",
        "nul\0key"s,
        "nul",
        "",
    };
    for (size_t i = 0; i < std::size(keys); ++i)
        KeyValueStore::SetInt(keys[i], static_cast<int>(i));
    Reopen();

    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(KeyValueStore::GetInt(keys[i], -1), static_cast<int>(i)) << "key " << i;
    }
    // An empty view may carry a null pointer; it is still the empty key.
    EXPECT_EQ(KeyValueStore::GetInt(std::string_view{}, -1), static_cast<int>(std::size(keys) - 1));
    EXPECT_FALSE(KeyValueStore::HasKey("b"));
    EXPECT_FALSE(KeyValueStore::HasKey("nul\0"s));
    EXPECT_FALSE(LoggedError(""));
}

TEST_F(ServicesKeyValueStore, OpensLazilyInTheDataFolderAfterClose) {
    const fs::path first = scratch / "first";
    const fs::path second = scratch / "second";
    // SetUp has already opened a store, and lazy opening happens only while none is open. The same
    // Close precedes each change of folder below, so that the next call looks the folder up again.
    KeyValueStore::Close();

    AppPaths::SetDataDirOverride(first);
    KeyValueStore::SetInt("level", 3);
    // Nothing here has created the folder `first`, so the write alone must have made both the
    // folder and the file.
    EXPECT_TRUE(fs::is_regular_file(first / "keyvalues.sqlite"));

    KeyValueStore::Close();
    AppPaths::SetDataDirOverride(second);
    EXPECT_EQ(KeyValueStore::GetInt("level", -1), -1);

    KeyValueStore::Close();
    AppPaths::SetDataDirOverride(first);
    EXPECT_EQ(KeyValueStore::GetInt("level", -1), 3);
}

TEST_F(ServicesKeyValueStore, WriteSurvivesProcessDyingRightAfterIt) {
    enum class Death { Exit, Kill };
    for (Death death : {Death::Exit, Death::Kill}) {
        SCOPED_TRACE(death == Death::Exit ? "_exit" : "SIGKILL");
        // Different values per round, so the second cannot pass on the 111 left in the file by the
        // first.
        const int value = death == Death::Exit ? 111 : 222;
        // The child must not share the parent's connection.
        KeyValueStore::Close();

        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Exit code 3 tells a failed open apart from a normal end. _exit runs no destructors
            // or exit handlers, so nothing can be saved late, and the child does not delete the
            // scratch folder the parent still needs.
            if (!KeyValueStore::Open(file)) _exit(3);
            KeyValueStore::SetInt("score", value);
            // SIGKILL cannot be caught, so the _exit(0) below is not reached in this round.
            if (death == Death::Kill) raise(SIGKILL);
            _exit(0);
        }
        int status = 0;
        // The parent waits before opening the file, and the checks below confirm the child ended
        // in the intended way; otherwise a failed open in the child would look like a lost write.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (death == Death::Exit) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }

        ASSERT_TRUE(KeyValueStore::Open(file));
        EXPECT_EQ(KeyValueStore::GetInt("score", -1), value);
    }
}

// A valid database file with the given SQL applied.
std::string DatabaseBytes(const ScratchDir& scratch, const std::string& sql) {
    const fs::path builder = scratch / "builder.sqlite";
    // ExecOn closes its connection before returning, so the file is complete when it is read. It
    // is then removed, because a second call would otherwise add its tables to the first call's
    // database.
    ExecOn(builder, sql);
    std::string bytes = ReadBytes(builder);
    fs::remove(builder);
    return bytes;
}

// The SQL of a healthy store holding `keys` strings.
std::string StoreSql(int keys) {
    std::ostringstream sql;
    sql << "CREATE TABLE keyvalues (key TEXT NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value);"
           "PRAGMA user_version = 1;";
    for (int i = 0; i < keys; ++i) {
        sql << "INSERT INTO keyvalues VALUES ('key" << i << "', 2, '" << std::string(100, 'v') << "');";
    }
    return sql.str();
}

std::string DamagedStoreBytes(const ScratchDir& scratch) {
    std::string bytes = DatabaseBytes(scratch, StoreSql(200));
    // Scribble over the table's root page, past the file header.
    for (size_t i = 4096; i < 4096 + 200 && i < bytes.size(); ++i)
        bytes[i] = '\xff';
    return bytes;
}

TEST_F(ServicesKeyValueStore, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
    KeyValueStore::Close();
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", "this is not a database at all\n"s + std::string(3000, '\x01')},
        {"short garbage", "SQLite"},
        {"damaged page", DamagedStoreBytes(scratch)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder per case, so that the count of moved files below covers this case alone.
        ScratchDir dir;
        const fs::path target = dir / "keyvalues.sqlite";
        WriteBytes(target, c.bytes);
        Log::Clear();

        ASSERT_TRUE(KeyValueStore::Open(target));
        EXPECT_FALSE(KeyValueStore::HasKey("k"));
        // The damaged page case did hold key1 (its keys run from key0 to key199), so this shows
        // that no old content leaks into the new store.
        EXPECT_FALSE(KeyValueStore::HasKey("key1"));
        KeyValueStore::SetString("k", "fresh");
        EXPECT_EQ(KeyValueStore::GetString("k"), "fresh");
        KeyValueStore::Close();

        auto aside = MovedAside(dir.Path());
        ASSERT_EQ(aside.size(), 1u);
        // The damaged file must be kept byte for byte, since it may be all that is left of the
        // user's data.
        EXPECT_EQ(ReadBytes(aside[0]), c.bytes);
        EXPECT_TRUE(LoggedError(target.string()));
        EXPECT_TRUE(LoggedError(aside[0].string()));
    }
}

// Only what SQLite calls damaged or not a database is moved aside. A file the store cannot use for
// any other reason may be healthy (someone else's, a newer version's, one it may not read): it is
// left as it is, the run goes on without saving, and nothing is lost.
TEST_F(ServicesKeyValueStore, AFileThatIsNotDamagedIsLeftAlone) {
    KeyValueStore::Close();
    struct Case {
        const char* label;
        std::string bytes; // empty: a folder in the file's place
        mode_t mode = 0644;
    };
    std::vector<Case> cases = {
        {"foreign schema", DatabaseBytes(scratch, "CREATE TABLE scores (name TEXT, points INTEGER);"
                                                  "INSERT INTO scores VALUES ('k', 1);")},
        {"wrong layout", DatabaseBytes(scratch, "CREATE TABLE keyvalues (key TEXT, value TEXT);"
                                                "PRAGMA user_version = 1;")},
        {"newer version", DatabaseBytes(scratch, "CREATE TABLE keyvalues (key TEXT NOT NULL PRIMARY KEY, "
                                                 "type INTEGER NOT NULL, value); PRAGMA user_version = 2;")},
        {"a folder", ""},
    };
    // Permissions do not hold back root.
    if (::geteuid() != 0) cases.push_back({"unreadable", DatabaseBytes(scratch, StoreSql(3)), 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        const fs::path target = dir / "keyvalues.sqlite";
        if (c.bytes.empty()) {
            fs::create_directory(target);
        } else {
            WriteBytes(target, c.bytes);
            fs::permissions(target, static_cast<fs::perms>(c.mode));
        }
        Log::Clear();

        // Open reports failure, yet the store stays usable in memory, as the write and read below
        // show.
        EXPECT_FALSE(KeyValueStore::Open(target));
        EXPECT_TRUE(LoggedError("cannot open '" + target.string() + "'"));
        KeyValueStore::SetString("k", "kept");
        EXPECT_EQ(KeyValueStore::GetString("k"), "kept"); // for the rest of the run
        KeyValueStore::Close();

        // The unreadable case has mode 0, and ReadBytes would return an empty string for it.
        // Access is restored only after Close, so the store could not profit from it.
        fs::permissions(target, fs::perms::owner_all);
        if (!c.bytes.empty()) {
            EXPECT_EQ(ReadBytes(target), c.bytes);
        }
        EXPECT_TRUE(MovedAside(dir.Path()).empty());
        EXPECT_FALSE(LoggedError("moved"));
    }
}

TEST_F(ServicesKeyValueStore, JournalsMoveAsideWithTheirDatabase) {
    KeyValueStore::Close();
    const std::string garbage = "garbage main file";
    const std::string journal = "garbage journal";
    const std::string wal = "garbage wal";
    WriteBytes(file, garbage);
    // SQLite finds a journal by the database's name plus a suffix. Left behind, an old journal
    // would sit beside the new database and could be applied to it; moved under the copy's name,
    // it still belongs to the damaged file.
    WriteBytes(file.string() + "-journal", journal);
    WriteBytes(file.string() + "-wal", wal);

    ASSERT_TRUE(KeyValueStore::Open(file));
    KeyValueStore::SetInt("k", 1);
    KeyValueStore::Close();

    auto aside = MovedAside(scratch.Path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), garbage);
    EXPECT_EQ(ReadBytes(aside[0].string() + "-journal"), journal);
    EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), wal);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));

    // A second opening shows that the replacement is a healthy file with the value saved, not
    // something to be moved aside again.
    ASSERT_TRUE(KeyValueStore::Open(file));
    EXPECT_EQ(KeyValueStore::GetInt("k"), 1);
}

TEST_F(ServicesKeyValueStore, RepeatedDamageKeepsEveryCopy) {
    KeyValueStore::Close();
    const std::string copies[] = {"first garbage", "second garbage", "third garbage"};
    for (const auto& bytes : copies) {
        WriteBytes(file, bytes);
        ASSERT_TRUE(KeyValueStore::Open(file));
        KeyValueStore::Close();
    }

    std::vector<std::string> found;
    for (const auto& path : MovedAside(scratch.Path()))
        found.push_back(ReadBytes(path));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"first garbage", "second garbage", "third garbage"}));
}

size_t ErrorCount() {
    auto entries = Log::Entries();
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](auto& e) { return e.level == LogLevel::Error; }));
}

// A store that cannot be opened or written keeps the run's changes, tries again at every write,
// logs once per streak of failures, and saves everything as soon as it can.
TEST_F(ServicesKeyValueStore, FailuresAreRetriedAtEveryWriteAndLoggedOncePerStreak) {
    KeyValueStore::Close();
    const fs::path folder = scratch / "data";
    const fs::path store = folder / "keyvalues.sqlite";
    // A regular file occupies the folder's path, so neither the folder nor the database in it can
    // be created.
    WriteBytes(folder, "a file where the folder should be");
    Log::Clear();

    EXPECT_FALSE(KeyValueStore::Open(store));
    KeyValueStore::SetInt("LEVEL", 5);
    KeyValueStore::SetString("name", "oak");
    KeyValueStore::SetInt("gone", 1);
    KeyValueStore::DeleteKey("gone");
    // The failed Open logged the one error; the three sets and the delete after it each fail again
    // without adding another.
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_TRUE(LoggedError(store.string()));
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 5);
    EXPECT_FALSE(KeyValueStore::HasKey("gone"));

    // The folder can be made now: the next write saves everything kept so far.
    fs::remove(folder);
    fs::create_directory(folder);
    // This write retries the opening and takes the rest along: "name" is saved although it is not
    // set again, and "gone" must not come back.
    KeyValueStore::SetInt("LEVEL", 6);
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "saving to '" + store.string() + "' again"));
    Reopen(store);
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 6);
    EXPECT_EQ(KeyValueStore::GetString("name"), "oak");
    EXPECT_FALSE(KeyValueStore::HasKey("gone"));

    // A second streak: the table goes, writes fail until it is back.
    ExecOn(store, "DROP TABLE keyvalues;");
    // Starts the count for the second streak. Saving worked in between, so the next failure has to
    // be logged again.
    Log::Clear();
    KeyValueStore::SetInt("LEVEL", 7);
    EXPECT_TRUE(LoggedError("SetInt('LEVEL') failed in '" + store.string() + "'"));
    // Fails on disk like the writes around it, but takes effect in memory and is kept for the
    // retry.
    KeyValueStore::DeleteAll();
    KeyValueStore::SetInt("LEVEL", 8);
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 8);
    EXPECT_FALSE(KeyValueStore::HasKey("name"));
    ExecOn(store, "CREATE TABLE keyvalues (key TEXT NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value);"
                  "INSERT INTO keyvalues VALUES ('stale', 0, 1);");
    // The kept changes must be applied in order, DeleteAll first and then LEVEL. The other way
    // round LEVEL would be erased, and without the DeleteAll the row inserted above would remain.
    KeyValueStore::SetInt("LEVEL", 9);
    Reopen(store);
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 9);
    EXPECT_FALSE(KeyValueStore::HasKey("stale")); // the kept DeleteAll went in before it
    EXPECT_TRUE(MovedAside(folder).empty());
}

// Another program holding the lock: the file is left alone and the progress goes in once it lets go.
TEST_F(ServicesKeyValueStore, ALockedStoreIsLeftAloneAndWrittenOnceFree) {
    KeyValueStore::SetInt("LEVEL", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // An exclusive transaction holds the file's lock until the ROLLBACK below, so a write through
    // the store's own connection cannot go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Log::Clear();

    KeyValueStore::SetInt("LEVEL", 2); // waits out the busy timeout
    EXPECT_TRUE(LoggedError("SetInt('LEVEL') failed"));
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 2);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Writing a different key is enough to save the LEVEL of 2 that was kept while the file was
    // locked.
    KeyValueStore::SetString("name", "pine");
    Reopen();
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 2);
    EXPECT_EQ(KeyValueStore::GetString("name"), "pine");
    EXPECT_TRUE(MovedAside(scratch.Path()).empty());
    // Only the write during the lock failed; the later write and the reopening added no error.
    EXPECT_EQ(ErrorCount(), 1u);
}

TEST_F(ServicesKeyValueStore, NoUsableLocationIsLoggedAndKeepsTheRunsValues) {
    const fs::path blocker = scratch / "a-file";
    WriteBytes(blocker, "x");
    Log::Clear();

    // An explicit Open does not create a missing parent folder, unlike lazy opening in the data
    // folder; the last check of this test confirms that nothing was made.
    EXPECT_FALSE(KeyValueStore::Open(scratch / "missing" / "keyvalues.sqlite"));
    EXPECT_TRUE(LoggedError("missing"));
    KeyValueStore::SetInt("k", 1);
    EXPECT_EQ(KeyValueStore::GetInt("k", -1), 1);

    // Lazy opening swallows the data folder's exception; Close forgot the unsaved value, and says so.
    KeyValueStore::Close();
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "never saved"));
    // A path below a regular file cannot be created, so finding the data folder fails. The getter
    // must then return its default and log the path instead of letting the exception out.
    AppPaths::SetDataDirOverride(blocker / "below");
    Log::Clear();
    EXPECT_EQ(KeyValueStore::GetInt("k", -1), -1);
    EXPECT_TRUE(LoggedError((blocker / "below").string()));
    EXPECT_FALSE(fs::exists(scratch / "missing"));
}

} // namespace
} // namespace Engine
