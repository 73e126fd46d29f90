#pragma once
// The key-value settings store: integers, floats and texts under keys of any text, kept in one SQLite file
// "settings.sqlite3" in a folder (the persistent data folder; the frame loop opens it at boot). The file's
// layout is in docs/formats.md, "Settings store".
//
// - Reads come from memory. Writes change memory at once and reach the file at Save() (one transaction) or
//   Close(). A kill or crash during a save leaves the file with the old or the new contents whole (SQLite's
//   rollback journal, synchronous writes).
// - Each key holds one value of one type. A typed read of a key that holds another type returns the default
//   given to that read, as does a read of a missing key; a write of another type replaces the value and its
//   type. Keys are compared as bytes; the empty key is a key like any other.
// - A missing file starts an empty store; so does a damaged one (not SQLite, or not our layout), which is
//   kept beside it under a new name "settings.sqlite3.damaged-<UTC time>" rather than deleted. Either case
//   writes one engine warning.
// - Every call but Open on a closed store is an InvalidOperation. The store may be used from any thread.
#include <string>
#include <string_view>

namespace engine::settings {

inline constexpr const char* kFileName = "settings.sqlite3";

// Opens the store in folder (created when missing), closing any store open before. A folder that cannot be
// created or a file that cannot be opened at all is an IoError.
void Open(const std::string& folder);
// Saves what changed and closes; a save that fails is logged as an engine error and the store closes
// anyway. Closing a closed store does nothing.
void Close();
bool IsOpen();
std::string FilePath();  // the open store's file

int GetInt(std::string_view key, int def = 0);
void SetInt(std::string_view key, int value);
float GetFloat(std::string_view key, float def = 0);
void SetFloat(std::string_view key, float value);
std::string GetString(std::string_view key, std::string_view def = {});
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
// Writes every change since the last save in one transaction. A failure (disk full, read-only file) is an
// IoError; the changes stay in memory for a later save.
void Save();

}  // namespace engine::settings
