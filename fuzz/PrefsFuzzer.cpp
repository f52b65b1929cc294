// Preferences files, JSON records and the JSON reader under them: any text is either taken or
// refused with a reason, whatever the store takes it writes in a form that reads back to the same
// values, and the reader agrees with the JSON library.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzTypes.h"
#include "host/core/Log.h"
#include "host/data/JsonRecord.h"
#include "host/data/Prefs.h"

using namespace host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    // The project's JSON reader agrees with the library's: whatever it takes, the library takes
    // with the same value; what it refuses, the library refuses too, except duplicate members and
    // very deep nesting, which it refuses on purpose, and text after a NUL byte, which the library
    // ignores.
    Json mine;
    std::string syntax;
    bool ours = ParseJsonText(text, mine, syntax);
    Json theirs = Json::parse(text.begin(), text.end(), nullptr, false);
    if (ours) {
        if (theirs.is_discarded() || theirs != mine || theirs.dump() != mine.dump()) __builtin_trap();
    } else {
        if (syntax.empty()) __builtin_trap();
        bool onPurpose = syntax.find("duplicate member") != std::string::npos ||
                         syntax.find("nested deeper") != std::string::npos ||
                         text.find('\0') != std::string_view::npos;
        if (!theirs.is_discarded() && !onPurpose) __builtin_trap();
    }

    // The store is never saved here; the file name only has to not exist.
    static Prefs store("/nonexistent/paperstitch-fuzz/prefs.json");
    static Prefs again("/nonexistent/paperstitch-fuzz/prefs.json");
    std::string problem;
    if (store.LoadText(text, &problem)) {
        std::string written = DumpJson(store.ToJson(), 2);
        if (!again.LoadText(written, &problem)) __builtin_trap();
        if (again.ToJson() != store.ToJson()) __builtin_trap();
        if (DumpJson(again.ToJson(), 2) != written) __builtin_trap();
    } else if (problem.empty() || store.size() != 0) {
        __builtin_trap();
    }

    fuzztypes::Item item;
    item.text = "kept";
    std::string error;
    if (RecordFromJson(text, item, &error)) {
        fuzztypes::Item back;
        if (!RecordFromJson(RecordToJson(item), back, &error)) __builtin_trap();
        if (RecordToJson(back) != RecordToJson(item)) __builtin_trap();
    } else if (error.empty() || item.text != "kept") {
        __builtin_trap();
    }
    return 0;
}
