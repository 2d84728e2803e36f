#include "platform/services/KeyValueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/services/AppPaths.h"
#include "platform/services/BrowserStorage.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* StoreFileName = "keyvalues.sqlite";
constexpr int SchemaVersion = 1;

// Written into players' files: never renumber.
enum class ValueType : int64_t { Int = 0, Float = 1, String = 2 };

using DbPtr = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

struct Connection {
    fs::path file;
    DbPtr db{nullptr, &sqlite3_close};
    // Declared after db so they are finalized before it closes.
    StmtPtr set{nullptr, &sqlite3_finalize};
    StmtPtr get{nullptr, &sqlite3_finalize};
    StmtPtr erase{nullptr, &sqlite3_finalize};
    StmtPtr eraseAll{nullptr, &sqlite3_finalize};
};

// Cached statements must be reset and unbound however a call ends, so the
// next call starts clean and no binding outlives the caller's buffers.
struct StatementUse {
    sqlite3_stmt* stmt;
    explicit StatementUse(sqlite3_stmt* s) : stmt(s) {}
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

enum class Outcome {
    Ready,
    Unusable, // SQLite finds the file damaged or not a database: move it aside and start fresh
    Failed,   // anything else (permissions, locks, I/O, a database that is not this store): leave it alone
};

struct Attempt {
    Outcome outcome = Outcome::Failed;
    std::string reason;
    std::unique_ptr<Connection> connection;
};

Attempt Fail(Outcome outcome, std::string reason) {
    Attempt a;
    a.outcome = outcome;
    a.reason = std::move(reason);
    return a;
}

Attempt FailFromSqlite(int rc, sqlite3* db, std::string_view step) {
    int primary = rc & 0xff;
    bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    return Fail(damaged ? Outcome::Unusable : Outcome::Failed,
                std::string(step) + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// Empty views may carry a null pointer, which SQLite would store as NULL.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), static_cast<sqlite3_uint64>(text.size()),
                               SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(size));
}

// Checked before SQLite touches the file: on a foreign file SQLite would
// otherwise treat a stray -journal next to it as hot and consume it. A file
// without the database header is what SQLite reports as not a database; one
// that cannot be read is left alone, since it may well be healthy.
Attempt CheckHeader(const fs::path& file) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec || !fs::exists(status)) return Fail(Outcome::Ready, {});
    static constexpr char Magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char header[sizeof(Magic)] = {};
    size_t got = 0;
    try {
        got = RegularFile(file).ReadSome(header, sizeof(header));
    } catch (const RegularFileError& e) {
        using Kind = RegularFileError::Kind;
        if (e.kind() == Kind::Folder || e.kind() == Kind::NotRegular) return Fail(Outcome::Failed, "it " + e.problem());
        return Fail(Outcome::Failed, "it cannot be read: " + e.code().message());
    }
    if (got == 0) return Fail(Outcome::Ready, {}); // an empty file is an empty database
    if (got != sizeof(Magic) || !std::equal(std::begin(Magic), std::end(Magic), header)) {
        return Fail(Outcome::Unusable, "it is not a database");
    }
    return Fail(Outcome::Ready, {});
}

// Fixed SQL only; nothing built from keys or values.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StmtPtr stmt(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    out = sqlite3_column_int64(stmt.get(), 0);
    return SQLITE_OK;
}

Attempt QuickCheck(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    StmtPtr stmt(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) return FailFromSqlite(rc, db, "integrity check");
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return FailFromSqlite(rc, db, "integrity check");
    std::string first = ColumnText(stmt.get(), 0);
    if (first != "ok") {
        std::replace(first.begin(), first.end(), '\n', ' '); // keep the log entry on one line
        return Fail(Outcome::Unusable, "integrity check: " + first);
    }
    return Fail(Outcome::Ready, {});
}

Attempt CheckSchema(sqlite3* db) {
    int64_t objects = 0;
    int64_t version = 0;
    int rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects);
    if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return FailFromSqlite(rc, db, "reading the schema");

    if (objects == 0 && version == 0) {
        rc = Exec(db, "BEGIN;"
                      "CREATE TABLE keyvalues (key TEXT NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value);"
                      "PRAGMA user_version = 1;"
                      "COMMIT;");
        if (rc != SQLITE_OK) {
            Attempt a = FailFromSqlite(rc, db, "creating the schema");
            Exec(db, "ROLLBACK");
            return a;
        }
        return Fail(Outcome::Ready, {});
    }
    // A sound database that is not this store (another program's, a newer version's) is not ours to move.
    if (version == 0) return Fail(Outcome::Failed, "it holds tables but no key-value schema");
    if (version != SchemaVersion) {
        return Fail(Outcome::Failed, "unknown schema version " + std::to_string(version));
    }

    struct Column {
        const char* name;
        const char* type;
        int notNull;
        int primaryKey;
    };
    static constexpr Column Expected[] = {
        {"key", "TEXT", 1, 1},
        {"type", "INTEGER", 1, 0},
        {"value", "", 0, 0},
    };
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(keyvalues)", -1, &raw, nullptr);
    StmtPtr stmt(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) return FailFromSqlite(rc, db, "reading the schema");
    size_t count = 0;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        bool matches = count < std::size(Expected) && ColumnText(stmt.get(), 1) == Expected[count].name &&
                       ColumnText(stmt.get(), 2) == Expected[count].type &&
                       sqlite3_column_int(stmt.get(), 3) == Expected[count].notNull &&
                       sqlite3_column_int(stmt.get(), 5) == Expected[count].primaryKey;
        if (!matches) return Fail(Outcome::Failed, "unexpected layout of the keyvalues table");
        ++count;
    }
    if (rc != SQLITE_DONE) return FailFromSqlite(rc, db, "reading the schema");
    if (count != std::size(Expected)) return Fail(Outcome::Failed, "no keyvalues table of the Expected layout");
    return Fail(Outcome::Ready, {});
}

Attempt TryOpen(const fs::path& file) {
    if (Attempt a = CheckHeader(file); a.outcome != Outcome::Ready) return a;

    auto c = std::make_unique<Connection>();
    c->file = file;
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    c->db.reset(raw);
    if (rc != SQLITE_OK) return FailFromSqlite(rc, c->db.get(), "opening");
    sqlite3* db = c->db.get();
    sqlite3_busy_timeout(db, 2000); // a second copy of the game may hold the lock briefly

    // The first read happens here, so this is also where a hot journal left
    // by a killed process is rolled back.
    if (Attempt a = QuickCheck(db); a.outcome != Outcome::Ready) return a;

    // Rollback journal plus FULL sync: a returned write survives a crash.
    rc = Exec(db, "PRAGMA journal_mode = DELETE");
    if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous = FULL");
    if (rc != SQLITE_OK) return FailFromSqlite(rc, db, "configuring");

    if (Attempt a = CheckSchema(db); a.outcome != Outcome::Ready) return a;

    struct Prepared {
        StmtPtr& target;
        const char* sql;
    };
    const Prepared statements[] = {
        {c->set, "INSERT OR REPLACE INTO keyvalues (key, type, value) VALUES (?1, ?2, ?3)"},
        {c->get, "SELECT type, value FROM keyvalues WHERE key = ?1"},
        {c->erase, "DELETE FROM keyvalues WHERE key = ?1"},
        {c->eraseAll, "DELETE FROM keyvalues"},
    };
    for (const auto& p : statements) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        p.target.reset(stmt);
        if (rc != SQLITE_OK) return FailFromSqlite(rc, db, "preparing statements");
    }

    Attempt a;
    a.outcome = Outcome::Ready;
    a.connection = std::move(c);
    return a;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32] = {};
    std::strftime(buffer, sizeof(buffer), "%Y%m%d-%H%M%S", &local);
    return buffer;
}

constexpr const char* CompanionSuffixes[] = {"-journal", "-wal", "-shm"};

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    return fs::path(file.string() + std::string(suffix));
}

bool AnyExists(const fs::path& candidate) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) return true;
    for (const char* suffix : CompanionSuffixes) {
        if (fs::exists(fs::symlink_status(WithSuffix(candidate, suffix), ec))) return true;
    }
    return false;
}

// Renames the file and its journals to a free timestamped name beside it.
// Returns the new name of the main file, or empty with error set.
fs::path MoveAside(const fs::path& file, std::string& error) {
    std::string base = file.string() + ".corrupt-" + Timestamp();
    fs::path target = base;
    for (int counter = 1; AnyExists(target); ++counter)
        target = base + "-" + std::to_string(counter);

    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = "cannot move '" + file.string() + "' to '" + target.string() + "': " + ec.message();
        return {};
    }
    for (const char* suffix : CompanionSuffixes) {
        fs::path companion = WithSuffix(file, suffix);
        if (!fs::exists(fs::symlink_status(companion, ec))) continue;
        fs::rename(companion, WithSuffix(target, suffix), ec);
        if (ec) {
            // A stale journal beside a fresh file could be replayed into it.
            error = "moved '" + file.string() + "' to '" + target.string() + "' but cannot move '" +
                    companion.string() + "': " + ec.message();
            return {};
        }
    }
    return target;
}

// Opens the store at file, moving a damaged one aside first. When none can be
// opened, returns null and says why in problem.
std::unique_ptr<Connection> OpenStore(const fs::path& file, std::string& problem) {
    Attempt first = TryOpen(file);
    if (first.outcome == Outcome::Ready) return std::move(first.connection);
    if (first.outcome == Outcome::Failed) {
        problem = "cannot open '" + file.string() + "': " + first.reason;
        return nullptr;
    }

    // TryOpen has already closed its handle, so the file can be renamed.
    std::string error;
    fs::path aside = MoveAside(file, error);
    if (aside.empty()) {
        problem = "'" + file.string() + "' is unusable (" + first.reason + ") and " + error;
        return nullptr;
    }
    Log::Error("KeyValueStore: '" + file.string() + "' is unusable (" + first.reason + "); moved it to '" +
               aside.string() + "' and started an empty store");

    Attempt fresh = TryOpen(file);
    if (fresh.outcome == Outcome::Ready) return std::move(fresh.connection);
    problem = "cannot create a fresh store at '" + file.string() + "': " + fresh.reason;
    return nullptr;
}

// A stored value; monostate for a key whose value no getter can read.
using Value = std::variant<std::monostate, int, float, std::string>;

struct StoreState {
    std::mutex mutex;
    std::optional<fs::path> file; // set by Open; else the data folder's store
    std::unique_ptr<Connection> connection;
    // Changes the file has not taken yet (none: a deleted key). Reads see them, and every write
    // tries to save them all, so progress is saved as soon as the store can be written again.
    bool clearAll = false;
    std::map<std::string, std::optional<Value>, std::less<>> unsaved;
    bool failing = false; // in a failure streak, which is logged once
};

StoreState& State() {
    static StoreState state;
    return state;
}

// The first failure of a streak is logged; the next ones are not, until a write succeeds again.
void Problem(StoreState& s, const std::string& what) {
    if (s.failing) return;
    s.failing = true;
    Log::Error("KeyValueStore: " + what +
               "; changes are kept for this run and saved as soon as the store can be written");
}

// The open store; without one, tries to open it now, so a store that failed before is retried.
Connection* Current(StoreState& s) {
    if (s.connection) return s.connection.get();
    fs::path file;
    if (s.file) {
        file = *s.file;
    } else {
        try {
            file = AppPaths::DataDir() / StoreFileName;
        } catch (const std::exception& e) {
            Problem(s, std::string("no data folder: ") + e.what());
            return nullptr;
        }
    }
    std::string problem;
    s.connection = OpenStore(file, problem);
    if (!s.connection) Problem(s, problem);
    return s.connection.get();
}

// A failed statement ends the connection: the next call opens the file afresh, which also
// regains writing when the file had been opened read-only.
void Lost(StoreState& s, std::string_view operation, std::optional<std::string_view> key, const std::string& message) {
    std::string call = std::string(operation) + (key ? "('" + std::string(*key) + "')" : "()");
    Problem(s, call + " failed in '" + s.connection->file.string() + "': " + message);
    s.connection.reset();
}

int BindType(sqlite3_stmt* stmt, ValueType type) { return sqlite3_bind_int64(stmt, 2, static_cast<int64_t>(type)); }

int BindValue(sqlite3_stmt* stmt, const Value& value) {
    if (const int* i = std::get_if<int>(&value)) {
        int rc = BindType(stmt, ValueType::Int);
        return rc == SQLITE_OK ? sqlite3_bind_int64(stmt, 3, *i) : rc;
    }
    if (const float* f = std::get_if<float>(&value)) {
        int rc = BindType(stmt, ValueType::Float);
        if (rc != SQLITE_OK) return rc;
        // SQLite turns NaN into NULL anyway; say so explicitly and read it back as NaN.
        return std::isnan(*f) ? sqlite3_bind_null(stmt, 3) : sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
    }
    int rc = BindType(stmt, ValueType::String);
    return rc == SQLITE_OK ? BindText(stmt, 3, std::get<std::string>(value)) : rc;
}

// Writes every unsaved change in one transaction. Returns SQLite's message when it fails, and
// then the file is as it was.
std::optional<std::string> Flush(Connection& c, const StoreState& s) {
    sqlite3* db = c.db.get();
    bool ok = Exec(db, "BEGIN IMMEDIATE") == SQLITE_OK;
    if (!ok) return std::string(sqlite3_errmsg(db));
    if (s.clearAll) {
        StatementUse use(c.eraseAll.get());
        ok = sqlite3_step(c.eraseAll.get()) == SQLITE_DONE;
    }
    for (auto it = s.unsaved.begin(); ok && it != s.unsaved.end(); ++it) {
        sqlite3_stmt* stmt = it->second ? c.set.get() : c.erase.get();
        StatementUse use(stmt);
        int rc = BindText(stmt, 1, it->first);
        if (rc == SQLITE_OK && it->second) rc = BindValue(stmt, *it->second);
        ok = rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_DONE;
    }
    if (ok && Exec(db, "COMMIT") == SQLITE_OK) return std::nullopt;
    std::string message = sqlite3_errmsg(db);
    Exec(db, "ROLLBACK");
    return message;
}

// Records a change, then tries to save it with everything else unsaved.
void Write(std::string_view operation, std::optional<std::string_view> key, std::optional<Value> change) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (key) {
        s.unsaved.insert_or_assign(std::string(*key), std::move(change));
    } else {
        s.unsaved.clear();
        s.clearAll = true;
    }
    Connection* c = Current(s);
    if (c == nullptr) return;
    if (auto failure = Flush(*c, s)) {
        Lost(s, operation, key, *failure);
        return;
    }
    s.unsaved.clear();
    s.clearAll = false;
    BrowserStorage::Persist();
    if (s.failing) {
        s.failing = false;
        Log::Info("KeyValueStore: saving to '" + c->file.string() + "' again");
    }
}

// The value under key, unsaved changes first; none when the key is absent.
std::optional<Value> Read(std::string_view operation, std::string_view key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (auto it = s.unsaved.find(key); it != s.unsaved.end()) return it->second;
    if (s.clearAll) return std::nullopt;
    Connection* c = Current(s);
    if (c == nullptr) return std::nullopt;
    sqlite3_stmt* stmt = c->get.get();
    StatementUse use(stmt);
    int rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Lost(s, operation, key, sqlite3_errmsg(c->db.get()));
        return std::nullopt;
    }
    auto type = static_cast<ValueType>(sqlite3_column_int64(stmt, 0));
    int column = sqlite3_column_type(stmt, 1);
    if (type == ValueType::Int && column == SQLITE_INTEGER) {
        int64_t stored = sqlite3_column_int64(stmt, 1);
        if (stored >= std::numeric_limits<int>::min() && stored <= std::numeric_limits<int>::max()) {
            return Value(static_cast<int>(stored));
        }
    } else if (type == ValueType::Float && column == SQLITE_FLOAT) {
        return Value(static_cast<float>(sqlite3_column_double(stmt, 1)));
    } else if (type == ValueType::Float && column == SQLITE_NULL) {
        return Value(std::numeric_limits<float>::quiet_NaN());
    } else if (type == ValueType::String && column == SQLITE_TEXT) {
        return Value(ColumnText(stmt, 1));
    }
    return Value();
}

template <class T> T ReadAs(std::string_view operation, std::string_view key, T defaultValue) {
    std::optional<Value> v = Read(operation, key);
    const T* got = v ? std::get_if<T>(&*v) : nullptr;
    return got ? *got : std::move(defaultValue);
}

} // namespace

void KeyValueStore::SetInt(std::string_view key, int value) { Write("SetInt", key, Value(value)); }

int KeyValueStore::GetInt(std::string_view key, int defaultValue) { return ReadAs("GetInt", key, defaultValue); }

void KeyValueStore::SetFloat(std::string_view key, float value) { Write("SetFloat", key, Value(value)); }

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) {
    return ReadAs("GetFloat", key, defaultValue);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Write("SetString", key, Value(std::string(value)));
}

std::string KeyValueStore::GetString(std::string_view key, std::string defaultValue) {
    return ReadAs("GetString", key, std::move(defaultValue));
}

bool KeyValueStore::HasKey(std::string_view key) { return Read("HasKey", key).has_value(); }

void KeyValueStore::DeleteKey(std::string_view key) { Write("DeleteKey", key, std::nullopt); }

void KeyValueStore::DeleteAll() { Write("DeleteAll", std::nullopt, std::nullopt); }

namespace {
// Forgets the store and its unsaved changes, saying so when there were some.
void Reset(StoreState& s) {
    if (!s.unsaved.empty() || s.clearAll) {
        Log::Warning("KeyValueStore: changes to " + std::to_string(s.unsaved.size()) + " keys" +
                     (s.clearAll ? " and a deletion of all keys" : "") + " were never saved");
    }
    s.connection.reset();
    s.file.reset();
    s.unsaved.clear();
    s.clearAll = false;
    s.failing = false;
}
} // namespace

bool KeyValueStore::Open(const std::filesystem::path& file) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Reset(s);
    s.file = file;
    return Current(s) != nullptr;
}

void KeyValueStore::Close() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Reset(s);
}

} // namespace Engine
