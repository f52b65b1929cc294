/*
 * Turns a checkpoint and its carried items into one flat JSON record and back. Going out, vectors
 * and quaternions are split into single floats and the result is written as text. Coming in, the
 * text passes through parsing, a presence check, typed reading and range checks, and the caller
 * receives a record only when all of them succeed. The field lists defined first drive both the
 * conversion and the presence check, so they fix the format of the saved text.
 */
#include "game/checkpoints/SaveRecord.h"

#include <cmath>

#include "host/data/JsonRecord.h"

HOST_DEFINE_RECORD(game::CheckpointInfo, "CheckpointInfo") {
    HOST_FIELD(r, sceneName);
    HOST_FIELD(r, worldPosition);
    HOST_FIELD(r, worldRotation);
    HOST_FIELD(r, yOverride);
}

HOST_DEFINE_RECORD(game::AttachState, "AttachState") {
    HOST_FIELD(r, name);
    HOST_FIELD(r, path);
    HOST_FIELD(r, active);
    HOST_FIELD(r, localPos);
    HOST_FIELD(r, localRot);
    HOST_FIELD(r, localScale);
}

// These names are the JSON member names, and reading requires each of them. Renaming or adding one
// makes records saved before the change unreadable.
HOST_DEFINE_RECORD(game::AttachDTO, "AttachDTO") {
    using game::AttachDTO;
    HOST_FIELD(r, name);
    HOST_FIELD(r, path);
    HOST_FIELD(r, active);
    HOST_FIELD(r, lpx);
    HOST_FIELD(r, lpy);
    HOST_FIELD(r, lpz);
    HOST_FIELD(r, lrx);
    HOST_FIELD(r, lry);
    HOST_FIELD(r, lrz);
    HOST_FIELD(r, lrw);
    HOST_FIELD(r, lsx);
    HOST_FIELD(r, lsy);
    HOST_FIELD(r, lsz);
}

HOST_DEFINE_RECORD(game::SaveDTO, "SaveDTO") {
    using game::SaveDTO;
    HOST_FIELD(r, scene);
    HOST_FIELD(r, px);
    HOST_FIELD(r, py);
    HOST_FIELD(r, pz);
    HOST_FIELD(r, rx);
    HOST_FIELD(r, ry);
    HOST_FIELD(r, rz);
    HOST_FIELD(r, rw);
    HOST_FIELD(r, yOverride);
    HOST_FIELD(r, attaches);
}

namespace game {

using namespace host;

namespace {

// Every member the record type declares is present (the reader itself refuses unknown ones and
// wrong types, but lets missing ones keep their defaults).
bool HasEveryMember(const Json& j, const RecordInfo& record) {
    if (!j.is_object()) return false;
    // Walks the type's own field list, so a newly described field becomes required without a
    // change here.
    for (const FieldInfo& f : record.fields)
        if (!j.contains(f.name)) return false;
    return true;
}

// The limit is inclusive and applies to both signs.
bool Coordinate(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxRecordCoordinate; }

bool Coordinates(float x, float y, float z) { return Coordinate(x) && Coordinate(y) && Coordinate(z); }

// A rotation the game can have written: finite and of unit length (within float rounding of a
// transform's rotation).
bool UnitRotation(float x, float y, float z, float w) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(w)) return false;
    // Summed in double, because the square of a large finite float would overflow a float. (0, 0,
    // 0, 1) has length 1 and passes; all zeros has length 0 and fails, as does (0, 0, 0, 1.002),
    // which is off by more than 0.001.
    double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    return std::fabs(len - 1.0) <= 1.0e-3;
}

}  // namespace

AttachDTO ToDTO(const AttachState& s) {
    AttachDTO d;
    d.name = s.name;
    d.path = s.path;
    d.active = s.active;
    d.lpx = s.localPos.x, d.lpy = s.localPos.y, d.lpz = s.localPos.z;
    d.lrx = s.localRot.x, d.lry = s.localRot.y, d.lrz = s.localRot.z, d.lrw = s.localRot.w;
    d.lsx = s.localScale.x, d.lsy = s.localScale.y, d.lsz = s.localScale.z;
    return d;
}

// Copies without checking; the ranges are tested in `ReadSaveRecord`.
AttachState FromDTO(const AttachDTO& d) {
    AttachState s;
    s.name = d.name;
    s.path = d.path;
    s.active = d.active;
    s.localPos = {d.lpx, d.lpy, d.lpz};
    s.localRot = {d.lrx, d.lry, d.lrz, d.lrw};
    s.localScale = {d.lsx, d.lsy, d.lsz};
    return s;
}

SaveDTO ToDTO(const CheckpointInfo& info, const std::vector<AttachState>& attaches) {
    SaveDTO d;
    d.scene = info.sceneName;
    d.px = info.worldPosition.x, d.py = info.worldPosition.y, d.pz = info.worldPosition.z;
    d.rx = info.worldRotation.x, d.ry = info.worldRotation.y, d.rz = info.worldRotation.z;
    d.rw = info.worldRotation.w;
    d.yOverride = info.yOverride;
    d.attaches.reserve(attaches.size());
    for (const AttachState& s : attaches) d.attaches.push_back(ToDTO(s));
    return d;
}

std::string WriteSaveRecord(const SaveDTO& dto) { return RecordToJson(dto); }

bool ReadSaveRecord(std::string_view text, SaveDTO& out) {
    // 1. Strict JSON (UTF-8, no duplicate members, bounded nesting) of the record's shape.
    Json j;
    std::string problem;
    if (!ParseJsonText(text, j, problem)) return false;
    if (!HasEveryMember(j, *TypeDescOf<SaveDTO>().record)) return false;
    // Indexing is sound only after the presence check above. An empty array passes and means no
    // carried items.
    const Json& attaches = j["attaches"];
    if (!attaches.is_array()) return false;
    for (const Json& a : attaches)
        if (!HasEveryMember(a, *TypeDescOf<AttachDTO>().record)) return false;
    // Filled locally, so `out` keeps its old content whenever a later check fails.
    SaveDTO dto;
    if (!RecordFromJsonValue(j, dto, &problem)) return false;

    // 2. Values a placement can use: no coordinate far outside any level, unit rotations.
    if (!Coordinates(dto.px, dto.py, dto.pz) || !Coordinate(dto.yOverride)) return false;
    if (!UnitRotation(dto.rx, dto.ry, dto.rz, dto.rw)) return false;
    for (const AttachDTO& a : dto.attaches) {
        // Scales share the coordinate limit, so zero and negative scales are accepted.
        if (!Coordinates(a.lpx, a.lpy, a.lpz) || !Coordinates(a.lsx, a.lsy, a.lsz)) return false;
        // One bad item refuses the whole record; items are not dropped singly.
        if (!UnitRotation(a.lrx, a.lry, a.lrz, a.lrw)) return false;
    }
    out = std::move(dto);
    return true;
}

}  // namespace game
