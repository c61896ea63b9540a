// Fixed capacities of a run. Nothing in the program grows beyond these.
#pragma once

namespace kav {

// Pairs of the series, points of the grid, level sets.
inline constexpr int MAX_POINTS = 512;
// Points of the restored signal: two per level set.
inline constexpr int RESTORED_CAPACITY = 2 * MAX_POINTS;
// Characters of a free-format output line, its leading blank included.
inline constexpr int LINE_CAPACITY = 80;
// Characters of one value field of the series reader.
inline constexpr int VALUE_FIELD_CAPACITY = 132;
// Characters of a file-name reply kept as the name.
inline constexpr int FILE_NAME_LENGTH = 64;
// A console reply of this many characters or more is refused.
inline constexpr int REPLY_LIMIT = 132;
// Characters of the buffer that holds names for blank replies.
inline constexpr int NAME_BUFFER_LENGTH = 80;
// Bytes of every file buffer, for reading and for writing.
inline constexpr int FILE_BUFFER_SIZE = 512;

}  // namespace kav
