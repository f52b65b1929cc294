// The checkpoint as the game holds it and as the preferences store keeps it.
//
// `CheckpointInfo` is the checkpoint in memory and `AttachState` one carried item of the player
// (its active flag and local placement). `SaveDTO` is the saved record: one JSON object with the
// members scene, px, py, pz, rx, ry, rz, rw, yOverride and attaches (an array of `AttachDTO`:
// name, path, active, lpx..lpz, lrx..lrw, lsx..lsz), in that order, every number written as the
// shortest text that reads back as the same 32-bit float.
//
// `ReadSaveRecord` takes only what `WriteSaveRecord` can have written: every member present with
// its JSON type, nothing else, coordinates and scales within `kMaxRecordCoordinate`, rotations of
// unit length. Anything else (truncated text, wrong types, huge numbers, deep nesting, text that
// is not JSON or not UTF-8) is no usable record, and `out` is left as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/Math.h"
#include "host/core/Reflection.h"

namespace game {

struct CheckpointInfo {
    std::string sceneName;
    host::Vector3 worldPosition;
    host::Quaternion worldRotation;  // identity
    float yOverride = 0.0f;  // 0: none; any other value is the exact return height
};

struct AttachState {
    std::string name;  // the item's object name as found
    std::string path;  // names from the player root down to the item, joined with "/"
    bool active = false;
    host::Vector3 localPos;
    host::Quaternion localRot;
    host::Vector3 localScale{1.0f, 1.0f, 1.0f};
};

struct AttachDTO {
    std::string name;
    std::string path;
    bool active = false;
    float lpx = 0, lpy = 0, lpz = 0;
    float lrx = 0, lry = 0, lrz = 0, lrw = 0;
    float lsx = 0, lsy = 0, lsz = 0;
};

struct SaveDTO {
    std::string scene;
    float px = 0, py = 0, pz = 0;
    float rx = 0, ry = 0, rz = 0, rw = 0;
    float yOverride = 0;
    std::vector<AttachDTO> attaches;
};

// Positions and scales in a saved record lie within this many units of 0.
constexpr float kMaxRecordCoordinate = 1.0e6f;

AttachDTO ToDTO(const AttachState& s);
AttachState FromDTO(const AttachDTO& d);
SaveDTO ToDTO(const CheckpointInfo& info, const std::vector<AttachState>& attaches);

// The record's JSON text (compact, members in order).
std::string WriteSaveRecord(const SaveDTO& dto);
// The record in `text`; false (and `out` unchanged) when it is not one this game writes.
bool ReadSaveRecord(std::string_view text, SaveDTO& out);

}  // namespace game

HOST_RECORD(game::CheckpointInfo)
HOST_RECORD(game::AttachState)
HOST_RECORD(game::AttachDTO)
HOST_RECORD(game::SaveDTO)
