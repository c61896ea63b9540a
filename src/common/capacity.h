// SPDX-License-Identifier: MIT
// Fixed capacities of a run. Nothing in the program grows beyond these.
#pragma once

#include <cstddef>

namespace kav {

// Pairs of the series, points of the grid, level sets.
inline constexpr int MAX_POINTS = 512;
// The fewest pairs a series needs for the analysis ("Too few data points"
// below it).
inline constexpr int MIN_POINTS = 3;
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
// Bytes read at once from a series file by the programs other than kav (whose
// dialog reads through the file buffer above): a series file of 512 pairs as
// written by hand or by a program (some 10 KB) in one read.
inline constexpr std::size_t SERIES_READ_BUFFER_SIZE = 64 * 1024;
// Bytes of a report or picture gathered before they are written out: the
// largest (512 pairs, some 110 KB) in one write.
inline constexpr std::size_t OUTPUT_BUFFER_SIZE = 128 * 1024;

// Characters of a file's name kept as typed (for failure blocks) and as
// handed to the file system.
inline constexpr int FILE_LABEL_CAPACITY = 96;
// Characters of the text a failure carries: a file name or a message.
inline constexpr int FAILURE_TEXT_CAPACITY = 160;
// Characters of the message of a failure block's "? Error: " line; the rest
// is cut.
inline constexpr int FAILURE_MESSAGE_LIMIT = 78;
// Characters of a failure block's message while it is composed: class text,
// " error in file " and the failure's text, control characters escaped.
inline constexpr int FAILURE_LINE_CAPACITY = 512;
// Characters of a failure block's formatted code line, or of a refusal's
// formatted message.
inline constexpr int FAILURE_FIELD_CAPACITY = 64;

// Every name that a reply or the name buffer yields is kept whole.
static_assert(FILE_LABEL_CAPACITY >= FILE_NAME_LENGTH && FILE_LABEL_CAPACITY >= NAME_BUFFER_LENGTH,
              "a file's name must fit its label");
// A file's name reaches its failure block whole.
static_assert(FAILURE_TEXT_CAPACITY >= FILE_LABEL_CAPACITY, "a file label must fit the failure's text");
// A refusal's formatted message reaches its failure block whole.
static_assert(FAILURE_TEXT_CAPACITY >= FAILURE_FIELD_CAPACITY,
              "a formatted message must fit the failure's text");
// The message is cut at its limit, never by the buffer that composes it
// (failure_block.cpp checks that the whole composed message fits).
static_assert(FAILURE_LINE_CAPACITY >= FAILURE_MESSAGE_LIMIT,
              "the composing buffer must hold the shown message");

}  // namespace kav
