// kav-import's messages as they reach a terminal: file names and the cells of
// the table come from the user's files and may hold bytes that a terminal
// obeys. Each line is shown as kav shows a name (common/shown_name.h: control
// characters, C1 controls and bidirectional controls escaped), its line end
// kept.
#pragma once

#include <string>
#include <string_view>

namespace kav::import {

std::string shown_message(std::string_view text);

}  // namespace kav::import
