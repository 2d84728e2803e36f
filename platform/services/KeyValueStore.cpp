#include "platform/services/KeyValueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/services/AppPaths.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* storeFileName = "keyvalues.sqlite";
constexpr int schemaVersion = 1;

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
    StmtPtr has{nullptr, &sqlite3_finalize};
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
    Unusable, // the file itself is bad: move it aside and start fresh
    Failed,   // something around the file is wrong (locked, I/O): leave it alone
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
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(),
                               static_cast<sqlite3_uint64>(text.size()), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(size));
}

// Checked before SQLite touches the file: on a foreign file SQLite would
// otherwise treat a stray -journal next to it as hot and consume it.
std::string ForeignFileProblem(const fs::path& file) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec || !fs::exists(status)) return {};
    if (!fs::is_regular_file(status)) return "it is not a regular file";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "it cannot be read";
    static constexpr char magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char header[sizeof(magic)] = {};
    in.read(header, sizeof(header));
    auto got = in.gcount();
    if (got == 0) return {}; // an empty file is an empty database
    if (got != sizeof(magic) || !std::equal(std::begin(magic), std::end(magic), header)) return "it is not a database";
    return {};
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
        rc = Exec(db,
                  "BEGIN;"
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
    if (version == 0) return Fail(Outcome::Unusable, "it holds tables but no key-value schema");
    if (version != schemaVersion) {
        return Fail(Outcome::Unusable, "unknown schema version " + std::to_string(version));
    }

    struct Column {
        const char* name;
        const char* type;
        int notNull;
        int primaryKey;
    };
    static constexpr Column expected[] = {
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
        bool matches = count < std::size(expected) &&
                       ColumnText(stmt.get(), 1) == expected[count].name &&
                       ColumnText(stmt.get(), 2) == expected[count].type &&
                       sqlite3_column_int(stmt.get(), 3) == expected[count].notNull &&
                       sqlite3_column_int(stmt.get(), 5) == expected[count].primaryKey;
        if (!matches) return Fail(Outcome::Unusable, "unexpected layout of the keyvalues table");
        ++count;
    }
    if (rc != SQLITE_DONE) return FailFromSqlite(rc, db, "reading the schema");
    if (count != std::size(expected)) return Fail(Outcome::Unusable, "no keyvalues table of the expected layout");
    return Fail(Outcome::Ready, {});
}

Attempt TryOpen(const fs::path& file) {
    if (std::string problem = ForeignFileProblem(file); !problem.empty()) {
        return Fail(Outcome::Unusable, problem);
    }

    auto c = std::make_unique<Connection>();
    c->file = file;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    c->db.reset(raw);
    if (rc != SQLITE_OK) {
        std::error_code ec;
        bool exists = fs::exists(file, ec);
        Attempt a = FailFromSqlite(rc, c->db.get(), "opening");
        if ((rc & 0xff) == SQLITE_CANTOPEN && exists) a.outcome = Outcome::Unusable;
        return a;
    }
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
        {c->has, "SELECT 1 FROM keyvalues WHERE key = ?1"},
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

constexpr const char* companionSuffixes[] = {"-journal", "-wal", "-shm"};

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    return fs::path(file.string() + std::string(suffix));
}

bool AnyExists(const fs::path& candidate) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) return true;
    for (const char* suffix : companionSuffixes) {
        if (fs::exists(fs::symlink_status(WithSuffix(candidate, suffix), ec))) return true;
    }
    return false;
}

// Renames the file and its journals to a free timestamped name beside it.
// Returns the new name of the main file, or empty with error set.
fs::path MoveAside(const fs::path& file, std::string& error) {
    std::string base = file.string() + ".corrupt-" + Timestamp();
    fs::path target = base;
    for (int counter = 1; AnyExists(target); ++counter) target = base + "-" + std::to_string(counter);

    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = "cannot move '" + file.string() + "' to '" + target.string() + "': " + ec.message();
        return {};
    }
    for (const char* suffix : companionSuffixes) {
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

std::unique_ptr<Connection> OpenStore(const fs::path& file) {
    Attempt first = TryOpen(file);
    if (first.outcome == Outcome::Ready) return std::move(first.connection);
    if (first.outcome == Outcome::Failed) {
        Log::Error("KeyValueStore: cannot open '" + file.string() + "': " + first.reason +
                   "; settings will not be saved");
        return nullptr;
    }

    // TryOpen has already closed its handle, so the file can be renamed.
    std::string error;
    fs::path aside = MoveAside(file, error);
    if (aside.empty()) {
        Log::Error("KeyValueStore: '" + file.string() + "' is unusable (" + first.reason + ") and " + error +
                   "; settings will not be saved");
        return nullptr;
    }
    Log::Error("KeyValueStore: '" + file.string() + "' is unusable (" + first.reason + "); moved it to '" +
               aside.string() + "' and started an empty store");

    Attempt fresh = TryOpen(file);
    if (fresh.outcome == Outcome::Ready) return std::move(fresh.connection);
    Log::Error("KeyValueStore: cannot create a fresh store at '" + file.string() + "': " + fresh.reason +
               "; settings will not be saved");
    return nullptr;
}

struct StoreState {
    std::mutex mutex;
    std::unique_ptr<Connection> connection;
    bool openFailed = false; // logged once; no retry on every call until Open or Close
};

StoreState& State() {
    static StoreState state;
    return state;
}

Connection* Current(StoreState& s) {
    if (s.connection || s.openFailed) return s.connection.get();
    fs::path file;
    try {
        file = AppPaths::DataDir() / storeFileName;
    } catch (const std::exception& e) {
        Log::Error(std::string("KeyValueStore: no data folder: ") + e.what() + "; settings will not be saved");
        s.openFailed = true;
        return nullptr;
    }
    s.connection = OpenStore(file);
    s.openFailed = !s.connection;
    return s.connection.get();
}

void LogFailure(const Connection& c, std::string_view operation, std::optional<std::string_view> key) {
    std::string call = std::string(operation) + (key ? "('" + std::string(*key) + "')" : "()");
    Log::Error("KeyValueStore: " + call + " failed in '" + c.file.string() + "': " + sqlite3_errmsg(c.db.get()));
}

// Runs op on the process-wide store, or returns fallback when there is none.
template <class T, class Op>
T WithStore(T fallback, Op op) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Connection* c = Current(s);
    return c == nullptr ? fallback : op(*c);
}

// Binds the key and, through bindValue, the rest; steps once to completion.
template <class BindValue>
void Write(Connection& c, sqlite3_stmt* stmt, std::string_view operation, std::string_view key,
           BindValue bindValue) {
    StatementUse use(stmt);
    int rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = bindValue(stmt);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) LogFailure(c, operation, key);
}

// Hands the stored type and the statement (value in column 1) to read when
// the key exists.
template <class Read>
void ReadRow(Connection& c, std::string_view operation, std::string_view key, Read read) {
    sqlite3_stmt* stmt = c.get.get();
    StatementUse use(stmt);
    int rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        read(static_cast<ValueType>(sqlite3_column_int64(stmt, 0)), stmt);
    } else if (rc != SQLITE_DONE) {
        LogFailure(c, operation, key);
    }
}

int BindType(sqlite3_stmt* stmt, ValueType type) {
    return sqlite3_bind_int64(stmt, 2, static_cast<int64_t>(type));
}

} // namespace

void KeyValueStore::SetInt(std::string_view key, int value) {
    WithStore(0, [&](Connection& c) {
        Write(c, c.set.get(), "SetInt", key, [&](sqlite3_stmt* stmt) {
            int rc = BindType(stmt, ValueType::Int);
            return rc == SQLITE_OK ? sqlite3_bind_int64(stmt, 3, value) : rc;
        });
        return 0;
    });
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) {
    return WithStore(defaultValue, [&](Connection& c) {
        int result = defaultValue;
        ReadRow(c, "GetInt", key, [&](ValueType type, sqlite3_stmt* stmt) {
            if (type != ValueType::Int || sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) return;
            int64_t stored = sqlite3_column_int64(stmt, 1);
            if (stored >= std::numeric_limits<int>::min() && stored <= std::numeric_limits<int>::max()) {
                result = static_cast<int>(stored);
            }
        });
        return result;
    });
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    WithStore(0, [&](Connection& c) {
        Write(c, c.set.get(), "SetFloat", key, [&](sqlite3_stmt* stmt) {
            int rc = BindType(stmt, ValueType::Float);
            if (rc != SQLITE_OK) return rc;
            // SQLite turns NaN into NULL anyway; say so explicitly and read it back as NaN.
            return std::isnan(value) ? sqlite3_bind_null(stmt, 3)
                                     : sqlite3_bind_double(stmt, 3, static_cast<double>(value));
        });
        return 0;
    });
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) {
    return WithStore(defaultValue, [&](Connection& c) {
        float result = defaultValue;
        ReadRow(c, "GetFloat", key, [&](ValueType type, sqlite3_stmt* stmt) {
            if (type != ValueType::Float) return;
            int column = sqlite3_column_type(stmt, 1);
            if (column == SQLITE_FLOAT) result = static_cast<float>(sqlite3_column_double(stmt, 1));
            if (column == SQLITE_NULL) result = std::numeric_limits<float>::quiet_NaN();
        });
        return result;
    });
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    WithStore(0, [&](Connection& c) {
        Write(c, c.set.get(), "SetString", key, [&](sqlite3_stmt* stmt) {
            int rc = BindType(stmt, ValueType::String);
            return rc == SQLITE_OK ? BindText(stmt, 3, value) : rc;
        });
        return 0;
    });
}

std::string KeyValueStore::GetString(std::string_view key, std::string defaultValue) {
    std::string result = std::move(defaultValue);
    WithStore(0, [&](Connection& c) {
        ReadRow(c, "GetString", key, [&](ValueType type, sqlite3_stmt* stmt) {
            if (type == ValueType::String && sqlite3_column_type(stmt, 1) == SQLITE_TEXT) {
                result = ColumnText(stmt, 1);
            }
        });
        return 0;
    });
    return result;
}

bool KeyValueStore::HasKey(std::string_view key) {
    return WithStore(false, [&](Connection& c) {
        sqlite3_stmt* stmt = c.has.get();
        StatementUse use(stmt);
        int rc = BindText(stmt, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure(c, "HasKey", key);
        return rc == SQLITE_ROW;
    });
}

void KeyValueStore::DeleteKey(std::string_view key) {
    WithStore(0, [&](Connection& c) {
        Write(c, c.erase.get(), "DeleteKey", key, [](sqlite3_stmt*) { return SQLITE_OK; });
        return 0;
    });
}

void KeyValueStore::DeleteAll() {
    WithStore(0, [&](Connection& c) {
        sqlite3_stmt* stmt = c.eraseAll.get();
        StatementUse use(stmt);
        if (sqlite3_step(stmt) != SQLITE_DONE) LogFailure(c, "DeleteAll", std::nullopt);
        return 0;
    });
}

bool KeyValueStore::Open(const std::filesystem::path& file) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.connection.reset();
    s.connection = OpenStore(file);
    s.openFailed = !s.connection;
    return !s.openFailed;
}

void KeyValueStore::Close() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.connection.reset();
    s.openFailed = false;
}

} // namespace Engine
