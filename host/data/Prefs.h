// The preferences store: string and integer values under string keys, kept in a JSON file and
// written to storage on request. Saves replace the file atomically (write, flush, rename), so a
// crash never leaves a torn file. A file that cannot be read or parsed is reported once, the
// store starts empty, and the bad file is kept beside it under a new name so nothing is lost.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "host/data/JsonValue.h"

namespace host {

class Prefs {
public:
    // The store on `file`, read at once.
    explicit Prefs(std::string file);

    // The game's store: prefs.json in the data folder, opened on first use and opened again
    // when the data folder has changed since.
    static Prefs& Shared();
    static constexpr const char* kFileName = "prefs.json";

    bool HasKey(std::string_view key) const;
    // The string under `key`; `fallback` when the key is missing or holds an integer.
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    void SetString(std::string_view key, std::string value);
    // The integer under `key`; `fallback` when the key is missing or holds a string.
    int GetInt(std::string_view key, int fallback = 0) const;
    void SetInt(std::string_view key, int value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes the store to its file; false when that fails, and the file on disk is then the
    // previous one. A failure is logged once (one error line) however often saving is retried
    // while it keeps failing (a full disk under a game that saves on every physics step); the
    // first save that works again says so in one line.
    bool Save();

    // Replaces the values with those of a preferences file's text; false (store empty, `problem`
    // says why) when the text is not one.
    bool LoadText(std::string_view text, std::string* problem = nullptr);

    const std::string& file() const { return file_; }
    size_t size() const { return values_.size(); }
    // Every key with its value, keys in sorted order (what the file holds).
    OrderedJson ToJson() const;

private:
    void Read();

    std::string file_;
    bool saveFailing_ = false;  // the last save failed, and said so
    std::map<std::string, std::variant<std::string, int>, std::less<>> values_;
};

}  // namespace host
