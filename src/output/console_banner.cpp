// SPDX-License-Identifier: MIT
#include "output/console_banner.h"

#include <string_view>

#include "output/free_format.h"
#include "output/program_texts.h"

namespace kav {
namespace {

// The frame rows spelled out here are 49 characters wide, which keeps the right border in one
// column; an edited row must keep that width.
constexpr std::string_view CONSOLE_BANNER[] = {
    " ",
    " *===================== KAV ====================*",
    " |       KAV                                    |",
    BANNER_SUBTITLE,
    " *----------------------------------------------*",
    " |     |    |        ____        |      |       |",
    " |     |   |        |    |       |      |       |",
    " |     |  |         |    |       |      |       |",
    " |     | |          |    |        |    |        |",
    " |     ||           |____|        |    |        |",
    " |     ||           |    |        |    |        |",
    " |     | |          |    |         |  |         |",
    " |     |  |         |    |         |  |         |",
    " |     |   |        |    |          ||          |",
    " |     |    | o     |    |  o       ||    o     |",
    " |                                              |",
    " *----------------------------------------------*",
    BANNER_CREDIT,
    " |                                              |",
    " *==============================================*",
    " ",
};

// Two blank rows, two named texts and 17 literal frame rows.
static_assert(std::size(CONSOLE_BANNER) == 21);

}  // namespace

void write_console_banner(ConsoleOutput& console) {
  for (const std::string_view line : CONSOLE_BANNER) write_text_record(console, line);
}

}  // namespace kav
