/*
 * Keeps preferences in memory as a map of strings and integers, fills it from a JSON file and
 * writes it back when asked. The constructor reads the file through LoadText, and a file that is
 * refused is renamed aside while the store starts empty. The getters and setters work on the map
 * alone, so a change reaches the disk only when Save turns the map into text with ToJson and
 * replaces the file. The flag saveFailing_ carries the outcome of one Save to the next, which
 * keeps repeated failures out of the log.
 */
#include "host/data/Prefs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>

#include "host/core/FileIO.h"
#include "host/core/Log.h"
#include "host/data/DataFolder.h"

namespace fs = std::filesystem;

namespace host {
namespace {

// Keeps an unreadable file beside the store under a name no earlier one has.
std::string KeepAside(const std::string& file, std::string& problem) {
    std::error_code ec;
    // For prefs.json the names tried are prefs.json.corrupt, then prefs.json.corrupt.1 and so on
    // up to .999.
    for (int i = 0; i < 1000; ++i) {
        std::string aside = file + ".corrupt" + (i == 0 ? std::string() : "." + std::to_string(i));
        // exists follows links, so a link whose target is gone counts as missing; is_symlink
        // catches it, and the rename does not replace it.
        if (fs::exists(aside, ec) || fs::is_symlink(aside, ec)) continue;
        fs::rename(file, aside, ec);
        if (ec) {
            problem = ec.message();
            return {};
        }
        return aside;
    }
    problem = "too many kept files";
    return {};
}

}  // namespace

Prefs::Prefs(std::string file) : file_(std::move(file)) { Read(); }

Prefs& Prefs::Shared() {
    static std::unique_ptr<Prefs> shared;
    std::string file = (fs::path(DataFolder::Path()) / kFileName).string();
    // A changed data folder replaces the store object: unsaved values of the old one are lost and
    // a reference from an earlier call dangles, so fetch the store anew instead of keeping the
    // reference.
    if (!shared || shared->file() != file) shared = std::make_unique<Prefs>(file);
    return *shared;
}

void Prefs::Read() {
    values_.clear();
    // Saves of games that were killed mid-write leave their temporary files; the store itself
    // is whole either way, so those files are only clutter.
    RemoveLeftoverTemporaries(file_);
    std::error_code ec;
    // An error while looking is not taken for a first run; the read below then decides.
    if (!fs::exists(file_, ec) && !ec) return;  // a first run: nothing stored yet

    std::string problem;
    std::string text;
    ReadWholeFile(file_, text, problem, kMaxDataFileBytes);
    if (problem.empty() && LoadText(text, &problem)) return;

    values_.clear();
    std::string keepProblem;
    // Moving the bad file away now keeps the next Save from overwriting it.
    std::string aside = KeepAside(file_, keepProblem);
    std::string line = "[Prefs] Could not read " + file_ + " (" + problem + "); starting with empty preferences. ";
    line += aside.empty() ? "The file could not be kept aside (" + keepProblem + ")." : "The file was kept as " + aside + ".";
    Log::Warning(line);
}

bool Prefs::LoadText(std::string_view text, std::string* problem) {
    // One bad entry empties the whole store, including the entries already taken over.
    auto fail = [&](std::string why) {
        values_.clear();
        if (problem) *problem = std::move(why);
        return false;
    };
    values_.clear();
    Json doc;
    std::string syntax;
    if (!ParseJsonText(text, doc, syntax)) return fail("not valid JSON: " + syntax);
    if (!doc.is_object()) return fail("not a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& v = it.value();
        if (v.is_string()) {
            values_[it.key()] = v.get<std::string>();
        } else if (v.is_number_unsigned()) {
            if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
                return fail("the value of " + Log::Quote(it.key()) + " is outside the 32-bit integer range");
            values_[it.key()] = static_cast<int>(v.get<uint64_t>());
        } else if (v.is_number_integer()) {
            int64_t i = v.get<int64_t>();
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                return fail("the value of " + Log::Quote(it.key()) + " is outside the 32-bit integer range");
            values_[it.key()] = static_cast<int>(i);
        } else {
            return fail("the value of " + Log::Quote(it.key()) + " is neither a string nor an integer");
        }
    }
    return true;
}

bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(fallback);
}

void Prefs::SetString(std::string_view key, std::string value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        // Assigning switches the variant's type as well, so a key that held an integer holds a
        // string from here on.
        it->second = std::move(value);
    }
}

int Prefs::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}

void Prefs::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
}

void Prefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void Prefs::DeleteAll() { values_.clear(); }

OrderedJson Prefs::ToJson() const {
    // Starts as an object because an empty store must be written as {}; a default-constructed
    // value would be written as null, which LoadText refuses.
    OrderedJson out = OrderedJson::object();
    for (const auto& [k, v] : values_) {
        if (auto s = std::get_if<std::string>(&v)) {
            out[k] = *s;
        } else {
            out[k] = std::get<int>(v);
        }
    }
    return out;
}

bool Prefs::Save() {
    auto fail = [this](const std::string& why) {
        if (!saveFailing_) Log::Error("[Prefs] Could not save " + file_ + ": " + why + ".");
        saveFailing_ = true;
        return false;
    };
    fs::path target(file_);
    fs::path dir = target.parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) return fail(ec.message());
    }
    std::string text = DumpJson(ToJson(), 2) + "\n";

    // Written to a temporary file of its own, flushed and renamed over the store: readers see the
    // old file or the new one, never a torn one, even when two games save at once.
    std::string error;
    if (!WriteFileAtomically(file_, text, error)) return fail(error);
    if (saveFailing_) Log::Info("[Prefs] Saved " + file_ + " again.");
    saveFailing_ = false;
    return true;
}

}  // namespace host
