// Reading and writing whole files from outside the game.
//
// Reads take regular files only (a folder, a device or a pipe is refused at once, never waited
// on) and at most a stated number of bytes, so that no outside file can make the game read
// without end. The limits below are the documented ones (docs/architecture.md, "Limits").
//
// Writes replace a regular file atomically: the bytes go to a temporary file of their own in the
// same folder (created exclusively, so two processes saving at once never share one), are flushed
// to the disk, and the temporary file is renamed over the target. A reader sees the whole old
// file or the whole new one. A target that exists and is not a regular file (a device such as
// /dev/null, a pipe) is written through directly and never replaced; a symbolic link is followed,
// and the file it points to is what gets replaced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Scene files, templates, the project settings, preferences and other JSON content.
constexpr size_t kMaxDataFileBytes = size_t{16} << 20;
// Replay files.
constexpr size_t kMaxReplayFileBytes = size_t{128} << 20;
// Image and sound files.
constexpr size_t kMaxMediaFileBytes = size_t{64} << 20;

// The whole of a regular file of at most `maxBytes` bytes; false with `error` saying why in a
// few words ("no such file", "it is a folder", "it is not a regular file", "it is larger than
// the limit of 16777216 bytes", or the system's reason).
bool ReadWholeFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes);
// The same, up to kMaxDataFileBytes, without the reason.
bool ReadWholeFile(const std::string& path, std::string& out);
// For libraries that open a file by its path: true when `path` is a regular file of at most
// `maxBytes` bytes, else false with `error` as ReadWholeFile gives it.
bool CheckInputFile(const std::string& path, size_t maxBytes, std::string& error);

// Writes `bytes` to `path` as described above. On failure a replaced file keeps its old
// contents, the temporary file is removed and `error` says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// Removes the temporary files that writes of `path` by processes no longer running left beside
// it (a game killed between making its temporary file and the rename). Files of live processes
// are left alone: another game may be saving at this moment. Returns how many were removed.
int RemoveLeftoverTemporaries(const std::string& path);

// The file a path names once its symbolic links are followed (up to a depth); the path itself
// when it is not a link. The last link may point to a file that does not exist yet.
std::string FollowLinks(const std::string& path);

}  // namespace host
