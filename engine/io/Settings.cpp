/*
 * Keeps settings in an in-memory map backed by a SQLite table and writes back just the keys that
 * changed. Open builds a Store, whose constructor loads the table into the map or, when the file
 * turns out damaged, renames it and loads a fresh one. Reads and writes then go through With,
 * which holds the global mutex and hands the open Store to a lambda. Writes mark keys dirty, and
 * Save turns those marks into one transaction. Closing, replacing the store and program exit all
 * save first through CloseLocked.
 */
#include "engine/io/Settings.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <variant>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/io/Files.h"

namespace engine::settings {
namespace {

// The value kinds as the file numbers them (column "type").
enum Kind : int { kInt = 0, kFloat = 1, kText = 2 };
constexpr int kLayoutVersion = 1;

using Value = std::variant<int, float, std::string>;

// Raised inside Open when the file is not a store we can read; Open turns it into "set aside, start empty".
struct Damaged {
    std::string why;
};

// Owns one prepared statement for a scope, so an exception between prepare and the end of a save
// still finalizes it. Copying is deleted because two owners would finalize the same handle.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            // The text belongs to the connection and the next SQLite call may overwrite it, so it
            // is copied before the finalize. The destructor does not run when a constructor
            // throws, hence the cleanup by hand.
            std::string msg = sqlite3_errmsg(db);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw IoError("SQLite: " + msg);
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

class Store {
public:
    explicit Store(const std::string& folder) : m_path(files::Combine(folder, kFileName)) {
        files::CreateFolder(folder);
        // Asked before OpenFile, which may itself create the file and make this true for a new
        // store.
        bool existed = files::FileExists(m_path);
        std::string warning;
        try {
            OpenFile();
            if (!existed) log::Info("Settings: a new store at '" + m_path + "'");
            Load();
        } catch (const Damaged& d) {
            // The connection has to go before the rename: an open handle would stay with the
            // renamed file instead of the new one. With the path free again, OpenFile creates an
            // empty file that Load gives the current layout.
            CloseFile();
            std::string aside = SetAside();
            OpenFile();
            warning = "Settings: the store '" + m_path + "' is damaged (" + d.why +
                      "); starting empty, the damaged file is kept as '" + aside + "'";
            // The failed Load may have stopped half-way through the rows, and what it had already
            // put in the map must not appear in the new store.
            m_values.clear();
            try {
                Load();
            } catch (const Damaged& again) {
                // Damage in the fresh file becomes an IoError rather than another round of setting
                // aside, so this cannot loop.
                throw IoError("Cannot start a new settings store '" + m_path + "': " + again.why);
            }
        }
        if (!warning.empty()) log::Warning(warning);
    }

    ~Store() { CloseFile(); }

    const std::string& Path() const { return m_path; }

    template <class T>
    T Get(std::string_view key, T def) const {
        auto it = m_values.find(key);
        if (it == m_values.end()) return def;
        if (const T* v = std::get_if<T>(&it->second)) return *v;
        return def;
    }

    // Marks the key dirty even when the new value equals the old one. The ordered map's
    // transparent comparison lets find take the string_view without building a string first.
    void Set(std::string_view key, Value v) {
        auto it = m_values.find(key);
        if (it == m_values.end())
            it = m_values.emplace(std::string(key), std::move(v)).first;
        else
            it->second = std::move(v);
        m_dirty.insert(it->first);
    }

    bool Has(std::string_view key) const { return m_values.find(key) != m_values.end(); }

    void Delete(std::string_view key) {
        auto it = m_values.find(key);
        if (it == m_values.end()) return;
        // The mark must come before the erase, since it->first lives in the node being erased.
        // Save later finds the key dirty but absent from the map, and takes that as a deletion.
        m_dirty.insert(it->first);
        m_values.erase(it);
    }

    void DeleteAll() {
        m_values.clear();
        // Older marks are moot because Save will empty the whole table first. Keys set after this
        // call are marked anew and are inserted after that emptying.
        m_dirty.clear();
        m_cleared = true;
    }

    void Save() {
        if (m_dirty.empty() && !m_cleared) return;
        // Takes the write lock up front, so a competing writer is met here and not half-way
        // through. It stands outside the try because a failed BEGIN leaves no transaction to roll
        // back.
        Exec("BEGIN IMMEDIATE", "save");
        try {
            // Has to precede the upserts: after DeleteAll and then Set of "a", the table ends up
            // with the single row "a". The other order would delete that row too.
            if (m_cleared) Exec("DELETE FROM entries", "save");
            Statement upsert(m_db, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)");
            Statement remove(m_db, "DELETE FROM entries WHERE key = ?1");
            for (const std::string& key : m_dirty) {
                auto it = m_values.find(key);
                sqlite3_stmt* s = it == m_values.end() ? remove.get() : upsert.get();
                sqlite3_reset(s);
                // SQLITE_STATIC means SQLite keeps the pointer without copying. That holds because
                // the key stays in m_dirty and the value in m_values, both untouched until the
                // step is done.
                sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                if (it != m_values.end()) Bind(s, it->second);
                if (sqlite3_step(s) != SQLITE_DONE) Fail("save");
            }
            Exec("COMMIT", "save");
        } catch (...) {
            // Both statements are already finalized here, as they belong to the try block. The
            // error text was copied into the exception earlier, so the rollback cannot overwrite
            // it.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Reached only after the commit. A failed save keeps the marks and the cleared flag, so
        // the next Save repeats the whole work.
        m_dirty.clear();
        m_cleared = false;
    }

private:
    void OpenFile() {
        // NOMUTEX turns off SQLite's own locking of the connection, so calls on m_db rely on the
        // mutex in Global to keep threads apart.
        int rc = sqlite3_open_v2(m_path.c_str(), &m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite can hand back a handle even when opening fails, and it must still be closed.
            // Without a handle, the message comes from the bare result code.
            std::string msg = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            CloseFile();
            throw IoError("Cannot open the settings store '" + m_path + "': " + msg);
        }
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, 2000);
    }

    void CloseFile() {
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    // Call it straight after the failing SQLite call, since sqlite3_errmsg describes the most
    // recent one on the connection.
    [[noreturn]] void Fail(const char* what) const {
        throw IoError("Cannot " + std::string(what) + " the settings store '" + m_path +
                      "': " + sqlite3_errmsg(m_db));
    }

    bool IsDamage(int rc) const {
        // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
        // 267 & 0xff gives 11, SQLITE_CORRUPT. Comparing the unmasked code would miss such
        // variants.
        int primary = rc & 0xff;
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
    }

    // A statement of the loading phase: damage is Damaged, any other failure (locked, unreadable) IoError.
    void LoadExec(const char* sql) {
        int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        if (IsDamage(rc)) throw Damaged{sqlite3_errmsg(m_db)};
        Fail("read");
    }

    void Exec(const char* sql, const char* what) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(what);
    }

    // Fills parameters 2 and 3 of the upsert. The kind number goes into the file, so renumbering
    // Kind would make existing stores unreadable. A float widens to double exactly and so comes
    // back unchanged in Load.
    static void Bind(sqlite3_stmt* s, const Value& v) {
        if (const int* i = std::get_if<int>(&v)) {
            sqlite3_bind_int(s, 2, kInt);
            sqlite3_bind_int64(s, 3, *i);
        } else if (const float* f = std::get_if<float>(&v)) {
            sqlite3_bind_int(s, 2, kFloat);
            // SQLite keeps NaN as NULL; a NULL float reads back as NaN.
            if (std::isnan(*f))
                sqlite3_bind_null(s, 3);
            else
                sqlite3_bind_double(s, 3, *f);
        } else {
            const std::string& t = std::get<std::string>(v);
            sqlite3_bind_int(s, 2, kText);
            sqlite3_bind_text(s, 3, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        }
    }

    // Goes from cheap to thorough: header and version, then an integrity check, then the rows.
    // Damaged thrown at any of these points sends the constructor to SetAside, while an IoError
    // leaves the file where it is.
    void Load() {
        LoadExec("PRAGMA journal_mode=DELETE");
        LoadExec("PRAGMA synchronous=FULL");
        // Reading the version reads the header: a file that is not SQLite fails here.
        int version = 0;
        {
            sqlite3_stmt* raw = nullptr;
            int rc = sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &raw, nullptr);
            // Takes ownership before rc is looked at, so the throws below finalize the statement.
            // The enclosing block also ends this read before the layout is written.
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
            if (rc == SQLITE_OK) rc = sqlite3_step(raw);
            if (rc == SQLITE_ROW)
                version = sqlite3_column_int(raw, 0);
            else if (IsDamage(rc))
                throw Damaged{sqlite3_errmsg(m_db)};
            else
                Fail("read");
        }
        // Table and version are committed together, so an interrupted creation leaves version 0
        // and is done again next time. The value column has no declared type, so SQLite does not
        // convert what is stored: the float 2.0 stays a real and passes the type check below.
        if (version == 0) {
            // A new file (or an empty SQLite file): give it our layout.
            LoadExec(
                "BEGIN IMMEDIATE;"
                "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                "value)"
                " WITHOUT ROWID;"
                "PRAGMA user_version=1;"
                "COMMIT;");
            return;
        }
        if (version != kLayoutVersion) throw Damaged{"unknown layout version " + std::to_string(version)};
        {
            sqlite3_stmt* raw = nullptr;
            int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &raw, nullptr);
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
            if (rc != SQLITE_OK) throw Damaged{sqlite3_errmsg(m_db)};
            rc = sqlite3_step(raw);
            if (rc != SQLITE_ROW) {
                if (IsDamage(rc)) throw Damaged{sqlite3_errmsg(m_db)};
                Fail("read");
            }
            // A sound file gives the single row "ok"; otherwise the first row describes a problem
            // and becomes the reason in the warning.
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            if (!text || std::string(text) != "ok") throw Damaged{text ? text : "integrity check failed"};
        }
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "SELECT key, type, value FROM entries", -1, &raw, nullptr);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        if (rc != SQLITE_OK) throw Damaged{sqlite3_errmsg(m_db)};
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            if (sqlite3_column_type(raw, 0) != SQLITE_TEXT) throw Damaged{"a key that is not text"};
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
            int kind = sqlite3_column_int(raw, 1);
            int type = sqlite3_column_type(raw, 2);
            if (kind == kInt && type == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(raw, 2);
                // SQLite integers have 64 bits. A stored 3000000000 exceeds INT_MAX, 2147483647,
                // and is treated as damage rather than cut to a wrong int.
                if (v < INT_MIN || v > INT_MAX) throw Damaged{"an integer out of range"};
                m_values.emplace(std::move(key), static_cast<int>(v));
            } else if (kind == kFloat && (type == SQLITE_FLOAT || type == SQLITE_NULL)) {
                float v = type == SQLITE_NULL ? NAN : static_cast<float>(sqlite3_column_double(raw, 2));
                m_values.emplace(std::move(key), v);
            } else if (kind == kText && type == SQLITE_TEXT) {
                std::string v(reinterpret_cast<const char*>(sqlite3_column_text(raw, 2)),
                              static_cast<size_t>(sqlite3_column_bytes(raw, 2)));
                m_values.emplace(std::move(key), std::move(v));
            } else {
                // One mismatched row condemns the whole store, and the entries read before it are
                // dropped with it.
                throw Damaged{"an entry whose value does not match its type"};
            }
        }
        if (rc != SQLITE_DONE) {
            if (IsDamage(rc)) throw Damaged{sqlite3_errmsg(m_db)};
            Fail("read");
        }
    }

    // Renames the damaged file (and its journal, which belongs to it) to a name not in use; returns it.
    std::string SetAside() {
        auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        gmtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        std::string base = m_path + ".damaged-" + stamp, aside = base;
        // A second damaged store within the same second gets the suffix "-2", then "-3". The
        // journal name is tested too, so that an older one is not overwritten.
        for (int n = 2; files::FileExists(aside) || files::FileExists(aside + "-journal"); ++n)
            aside = base + "-" + std::to_string(n);
        if (std::rename(m_path.c_str(), aside.c_str()) != 0)
            throw IoError("Cannot set the damaged settings store '" + m_path +
                          "' aside: " + std::strerror(errno));
        // A journal left under the old name could be taken by SQLite for the new file's and rolled
        // back into it. A failure of these renames is not reported.
        for (const char* side : {"-journal", "-wal", "-shm"}) {
            std::string from = m_path + side;
            if (files::FileExists(from)) std::rename(from.c_str(), (aside + side).c_str());
        }
        return aside;
    }

    std::string m_path;
    sqlite3* m_db = nullptr;
    std::map<std::string, Value, std::less<>> m_values;
    std::set<std::string, std::less<>> m_dirty;  // keys written or deleted since the last save
    bool m_cleared = false;                      // DeleteAll since the last save
};

struct Global {
    std::mutex mutex;
    std::unique_ptr<Store> store;

    ~Global() { CloseLocked(); }

    // Expects the mutex to be held, except in the destructor. The catch keeps a failed save from
    // stopping the reset or escaping that destructor.
    void CloseLocked() {
        if (!store) return;
        try {
            store->Save();
        } catch (const std::exception& e) {
            log::Error(std::string("Settings: changes lost at close: ") + e.what());
        }
        store.reset();
    }
};

Global& G() {
    // Built on first use, which C++ makes thread-safe, and destroyed at normal program exit, where
    // its destructor saves an open store.
    static Global g;
    return g;
}

// Holds the lock for the whole of f, and std::mutex is not recursive, so f must not call the
// public functions below. The auto return type yields a value, so FilePath gives out a copy made
// under the lock, not a reference into the store.
template <class F>
auto With(F&& f) {
    Global& g = G();
    std::lock_guard lock(g.mutex);
    if (!g.store) throw InvalidOperation("The settings store is not open");
    return f(*g.store);
}

}  // namespace

void Open(const std::string& folder) {
    Global& g = G();
    std::lock_guard lock(g.mutex);
    // The old store is saved and closed before the new one loads, so reopening the same folder
    // sees the latest values. If the constructor then throws, no store is open.
    g.CloseLocked();
    g.store = std::make_unique<Store>(folder);
}

void Close() {
    Global& g = G();
    std::lock_guard lock(g.mutex);
    g.CloseLocked();
}

bool IsOpen() {
    Global& g = G();
    std::lock_guard lock(g.mutex);
    return g.store != nullptr;
}

std::string FilePath() {
    return With([](Store& s) { return s.Path(); });
}

int GetInt(std::string_view key, int def) {
    return With([&](Store& s) { return s.Get<int>(key, def); });
}

void SetInt(std::string_view key, int value) {
    With([&](Store& s) { s.Set(key, value); });
}

float GetFloat(std::string_view key, float def) {
    return With([&](Store& s) { return s.Get<float>(key, def); });
}

void SetFloat(std::string_view key, float value) {
    With([&](Store& s) { s.Set(key, value); });
}

std::string GetString(std::string_view key, std::string_view def) {
    return With([&](Store& s) { return s.Get<std::string>(key, std::string(def)); });
}

void SetString(std::string_view key, std::string_view value) {
    // The caller's view may not outlive the call, so the map gets its own copy.
    With([&](Store& s) { s.Set(key, std::string(value)); });
}

bool HasKey(std::string_view key) {
    return With([&](Store& s) { return s.Has(key); });
}

void DeleteKey(std::string_view key) {
    With([&](Store& s) { s.Delete(key); });
}

void DeleteAll() {
    With([](Store& s) { s.DeleteAll(); });
}

void Save() {
    With([](Store& s) { s.Save(); });
}

}  // namespace engine::settings
