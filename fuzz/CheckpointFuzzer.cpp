// The saved checkpoint record: any text is either a record the game wrote or no record at all.
// Whatever the reader takes, the writer writes back to a text that reads back to the same
// record, with the same 32-bit floats; what it refuses leaves the target untouched.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/checkpoints/SaveRecord.h"
#include "host/core/Log.h"

using namespace game;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    host::Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SaveDTO dto;
    dto.scene = "kept";
    dto.attaches.resize(1);
    if (!ReadSaveRecord(text, dto)) {
        if (dto.scene != "kept" || dto.attaches.size() != 1) __builtin_trap();
        return 0;
    }
    // Taken: written back, read again, written again, the same text.
    std::string written = WriteSaveRecord(dto);
    SaveDTO back;
    if (!ReadSaveRecord(written, back)) __builtin_trap();
    if (WriteSaveRecord(back) != written) __builtin_trap();
    // The in-memory forms carry every value through.
    CheckpointInfo info{dto.scene, {dto.px, dto.py, dto.pz}, {dto.rx, dto.ry, dto.rz, dto.rw}, dto.yOverride};
    std::vector<AttachState> items;
    for (const AttachDTO& a : dto.attaches) items.push_back(FromDTO(a));
    if (WriteSaveRecord(ToDTO(info, items)) != written) __builtin_trap();
    return 0;
}
