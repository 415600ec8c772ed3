/*
 * Keeps typed preferences in a map in memory and mirrors them to an SQLite table. The first access
 * opens the file and loads every row; from then on reads use the map alone, and each change goes
 * to the map first and then straight to the file. A change that cannot be written is remembered by
 * key, and Save retries those in one transaction. If the file cannot be used at all, the same
 * calls work on the map only. State has no lock, so calls must not overlap between threads.
 */
#include "platform/services/PlayerPrefs.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <variant>

#include "platform/services/Application.h"
#include "platform/services/Debug.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

// Another instance of the program may hold the file for a moment (two clients side by side).
constexpr int kBusyTimeoutMs = 2000;

// Finalizes its statement on each way out of a scope. sqlite3_finalize ignores null, so a failed
// prepare needs no special case; copying is disabled because two owners would finalize twice.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

struct State {
  bool opened = false;
  std::filesystem::path file;
  sqlite3* db = nullptr;
  // True only while db is an open, writable connection; the write paths test it before they touch
  // db.
  bool persistent = false;
  // The authority for current values. The transparent std::less<> lets find take a string_view
  // without building a string.
  std::map<std::string, Value, std::less<>> values;
  std::set<std::string, std::less<>> dirty;  // keys whose last write did not reach the file
  bool clearPending = false;                 // a DeleteAll that did not reach the file
  bool reportedWriteFailure = false;
};

State& state() {
  static State instance;
  return instance;
}

enum class OpenOutcome { Ok, Unusable, Unavailable };

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::Ok;
  std::string message;
};

// The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, SQLITE_BUSY. Without the mask, such variants would fall to Unusable and the
// file would be moved aside.
OpenOutcome Classify(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT: return OpenOutcome::Unavailable;  // the file itself may be fine: leave it where it is
    default: return OpenOutcome::Unusable;
  }
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

OpenResult Fail(sqlite3*& db, int code) {
  // The message is copied before the close, because its text belongs to the connection. SQLite may
  // leave db null when it runs out of memory, hence the fallback to the code's general text.
  OpenResult r{Classify(code), db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
  if (r.message.empty()) r.message = sqlite3_errstr(code);
  sqlite3_close(db);
  db = nullptr;
  return r;
}

// Opens the file and reads every value; the file must be a sound preferences database.
OpenResult TryOpen(const std::filesystem::path& file, sqlite3*& db, std::map<std::string, Value, std::less<>>& values) {
  values.clear();
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite usually hands back a connection even when opening fails, and it must still be closed;
  // Fail does that.
  if (rc != SQLITE_OK) return Fail(db, rc);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // SQLite opens files lazily, so a file that is not a database is first noticed here. The value
  // column has no declared type, so integers, floats and text keep their storage class, which the
  // loading loop uses to restore the C++ type.
  rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Fail(db, rc);

  {
    Statement check;
    // A sound database yields the single row "ok"; otherwise the first row describes a problem.
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.handle, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc);
    rc = sqlite3_step(check.handle);
    if (rc != SQLITE_ROW) return Fail(db, rc);
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.handle, 0));
    if (verdict == nullptr || std::string_view(verdict) != "ok") {
      sqlite3_close(db);
      db = nullptr;
      return {OpenOutcome::Unusable, std::string("integrity check failed: ") + (verdict ? verdict : "?")};
    }
  }

  Statement select;
  rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select.handle, nullptr);
  if (rc != SQLITE_OK) return Fail(db, rc);
  while ((rc = sqlite3_step(select.handle)) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 0));
    if (key == nullptr) continue;
    // The byte count is asked for after the text, so it measures the UTF-8 form, and it keeps keys
    // with embedded NUL characters whole.
    const auto keyLength = static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 0));
    std::string name(key, keyLength);
    switch (sqlite3_column_type(select.handle, 1)) {
      case SQLITE_INTEGER: values[name] = static_cast<int>(sqlite3_column_int(select.handle, 1)); break;
      case SQLITE_FLOAT: values[name] = static_cast<float>(sqlite3_column_double(select.handle, 1)); break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 1));
        const auto length = static_cast<std::size_t>(sqlite3_column_bytes(select.handle, 1));
        values[name] = std::string(text != nullptr ? text : "", length);
        break;
      }
      default: break;  // not written by us; ignored
    }
  }
  if (rc != SQLITE_DONE) return Fail(db, rc);
  // SQLite falls back to read-only access when the file is write-protected. The values loaded
  // above stay in the map, so the session still sees the stored preferences, but changes to them
  // remain in memory.
  if (sqlite3_db_readonly(db, "main") == 1) {
    sqlite3_close(db);
    db = nullptr;
    return {OpenOutcome::Unavailable, "the file is read-only"};
  }
  return {};
}

// Gives for example "20261101T140509Z", without colons, so that it can be part of a file name.
std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// symlink_status does not follow links, so a dangling link counts as existing. An error while
// checking counts as not existing.
bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

// Moves the file (and any journal beside it, which would otherwise be replayed into the fresh file) to
// "<file>.corrupt-<UTC time>"; returns the new path, or empty when it cannot be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error) {
  const std::string base = file.string() + ".corrupt-" + UtcStamp();
  std::filesystem::path aside = base;
  // A second move within the same second gets "-2" appended, the next "-3", so an earlier copy is
  // not overwritten.
  for (int n = 2; Exists(aside); ++n) aside = base + "-" + std::to_string(n);
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::filesystem::path companion = file.string() + suffix;
    if (!Exists(companion)) continue;
    // Companions take the new base name plus their suffix, so they still belong to the moved
    // database. One that cannot be renamed is deleted, to keep it away from the fresh file.
    std::filesystem::rename(companion, aside.string() + suffix, ec);
    if (ec) std::filesystem::remove(companion, ec);
  }
  return aside;
}

void OpenFile(State& s, const std::filesystem::path& file) {
  // Set before anything can fail, so a failed open is not tried again, and logged again, on each
  // access.
  s.opened = true;
  s.file = file;
  s.persistent = false;
  std::error_code ec;
  // The error code is not examined: if the folder is missing, TryOpen fails and reports it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

  OpenResult first = TryOpen(file, s.db, s.values);
  if (first.outcome == OpenOutcome::Ok) {
    s.persistent = true;
    return;
  }
  // A busy or full disk says nothing against the file's content, and a file that does not exist
  // cannot be moved, so neither case goes on to MoveAside.
  if (first.outcome == OpenOutcome::Unavailable || !Exists(file)) {
    Debug::LogError("PlayerPrefs: cannot use " + file.string() + " (" + first.message +
                    "); preferences are kept in memory for this session");
    return;
  }
  std::string moveError;
  const std::filesystem::path aside = MoveAside(file, moveError);
  if (aside.empty()) {
    Debug::LogError("PlayerPrefs: " + file.string() + " is unreadable (" + first.message +
                    ") and cannot be moved aside (" + moveError + "); preferences are kept in memory for this session");
    return;
  }
  Debug::LogError("PlayerPrefs: " + file.string() + " is unreadable (" + first.message + "); moved it to " +
                  aside.string() + " and started a fresh file");
  OpenResult fresh = TryOpen(file, s.db, s.values);
  if (fresh.outcome == OpenOutcome::Ok) {
    s.persistent = true;
    return;
  }
  s.values.clear();
  Debug::LogError("PlayerPrefs: cannot create " + file.string() + " (" + fresh.message +
                  "); preferences are kept in memory for this session");
}

// Entry point for the public calls. Unless Open has chosen a file, the first access opens the
// default one; the same happens on the first access after Close.
State& Ready() {
  State& s = state();
  if (!s.opened) OpenFile(s, Application::persistentDataPath() / PlayerPrefs::kDefaultFileName);
  return s;
}

bool BindValue(sqlite3_stmt* stmt, const Value& value) {
  if (const int* i = std::get_if<int>(&value)) return sqlite3_bind_int(stmt, 2, *i) == SQLITE_OK;
  // Each float is exactly representable as a double, so the cast back on loading restores the same
  // number.
  if (const float* f = std::get_if<float>(&value))
    return sqlite3_bind_double(stmt, 2, static_cast<double>(*f)) == SQLITE_OK;
  const std::string& text = std::get<std::string>(value);
  return sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Writes the key's current value, or removes it when it has none.
bool WriteKey(State& s, std::string_view key) {
  // The map decides between upsert and delete at the time of writing, so dirty needs only key
  // names. A key that was set and then deleted before the retry ends up as a DELETE.
  const auto it = s.values.find(key);
  const char* sql =
      it != s.values.end()
          ? "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value"
          : "DELETE FROM prefs WHERE key = ?1";
  Statement stmt;
  if (sqlite3_prepare_v2(s.db, sql, -1, &stmt.handle, nullptr) != SQLITE_OK) return false;
  if (sqlite3_bind_text(stmt.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    return false;
  // The DELETE statement has no second parameter, so there is a value to bind only for an upsert.
  if (it != s.values.end() && !BindValue(stmt.handle, it->second)) return false;
  return sqlite3_step(stmt.handle) == SQLITE_DONE;
}

void ReportWriteFailure(State& s) {
  // Reports once until a Save succeeds; otherwise each change during a lasting failure would log
  // the same error.
  if (s.reportedWriteFailure) return;
  s.reportedWriteFailure = true;
  Debug::LogError("PlayerPrefs: cannot write to " + s.file.string() + " (" + sqlite3_errmsg(s.db) +
                  "); changes are kept and written on the next Save");
}

void Store(std::string_view key, Value value) {
  State& s = Ready();
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), std::move(value));
  } else {
    // Replaces the type along with the value: SetInt on a key that held a string leaves an int.
    it->second = std::move(value);
  }
  if (!s.persistent) return;
  // While a clear is outstanding the file still holds old rows, so single writes wait for Save,
  // which clears first.
  if (s.clearPending || !WriteKey(s, key)) {
    s.dirty.emplace(key);
    ReportWriteFailure(s);
  }
}

// No conversion between types: a key stored as the int 3 gives GetFloat its default, not 3.0.
template <class T>
T Read(std::string_view key, T defaultValue) {
  State& s = Ready();
  const auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return defaultValue;
}

}  // namespace

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Read<std::string>(key, std::string(defaultValue));
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store(key, std::string(value)); }
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Read<int>(key, defaultValue); }
void PlayerPrefs::SetInt(std::string_view key, int value) { Store(key, value); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return Read<float>(key, defaultValue); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Store(key, value); }

bool PlayerPrefs::HasKey(std::string_view key) {
  const State& s = Ready();
  return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  State& s = Ready();
  const auto it = s.values.find(key);
  if (it == s.values.end()) return;
  // Must come before WriteKey, which issues the DELETE only when the map no longer has the key.
  s.values.erase(it);
  if (!s.persistent) return;
  if (s.clearPending || !WriteKey(s, key)) {
    s.dirty.emplace(key);
    ReportWriteFailure(s);
  }
}

void PlayerPrefs::DeleteAll() {
  State& s = Ready();
  s.values.clear();
  // Earlier failed writes no longer matter, since the clear covers their keys too.
  s.dirty.clear();
  if (!s.persistent) return;
  if (!Exec(s.db, "DELETE FROM prefs")) {
    s.clearPending = true;
    ReportWriteFailure(s);
  }
}

void PlayerPrefs::Save() {
  State& s = Ready();
  if (!s.persistent || (s.dirty.empty() && !s.clearPending)) return;
  // IMMEDIATE takes the write lock at the start, so another instance's lock shows up here rather
  // than midway through the writes.
  bool ok = Exec(s.db, "BEGIN IMMEDIATE");
  if (ok && s.clearPending) {
    ok = Exec(s.db, "DELETE FROM prefs");
    // After the clear every current value is written again, not just the dirty ones, because rows
    // that were stored correctly before are gone as well.
    for (auto it = s.values.begin(); ok && it != s.values.end(); ++it) ok = WriteKey(s, it->first);
  } else {
    for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) ok = WriteKey(s, *it);
  }
  if (ok) ok = Exec(s.db, "COMMIT");
  if (!ok) {
    // Read before ROLLBACK, which replaces the connection's error text. After a failed BEGIN there
    // is nothing to roll back, and the result of that call is ignored.
    const std::string reason = sqlite3_errmsg(s.db);
    Exec(s.db, "ROLLBACK");
    Debug::LogError("PlayerPrefs: saving to " + s.file.string() + " failed (" + reason + ")");
    return;
  }
  // Reached only after COMMIT; a failed attempt keeps both records, so the next Save repeats all
  // of it.
  s.dirty.clear();
  s.clearPending = false;
  s.reportedWriteFailure = false;
}

void PlayerPrefs::Open(const std::filesystem::path& file) {
  // Saves outstanding changes to the previous file before its state is replaced.
  Close();
  OpenFile(state(), file);
}

void PlayerPrefs::Close() {
  State& s = state();
  // Returns early if nothing was opened, because Save would otherwise open, and perhaps create,
  // the default file.
  if (!s.opened) return;
  Save();
  sqlite3_close(s.db);
  s = State{};
}

// The reference points into the shared State, so its content changes with Open, Close or
// ResetStatics.
const std::filesystem::path& PlayerPrefs::file() { return Ready().file; }

bool PlayerPrefs::isPersistent() { return Ready().persistent; }

// Unlike Close it does not call Save, so changes still waiting for a retry are dropped, while
// those already written stay in the file. sqlite3_close accepts null.
void PlayerPrefs::ResetStatics() {
  State& s = state();
  sqlite3_close(s.db);
  s = State{};
}

}  // namespace engine
