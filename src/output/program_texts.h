// SPDX-License-Identifier: MIT
// Texts that the console banner and the report share: the subtitle naming the
// method and the credit line, each framed for the banner (" |" ... "|", 49
// characters) and for the report's header box ("|" ... "|", 50 characters).
#pragma once

#include <string_view>

namespace kav {

inline constexpr std::string_view BANNER_SUBTITLE = " |       Level-Set Centroid Extremum Analysis   |";
inline constexpr std::string_view BANNER_CREDIT = " |       the KAV developers, 2026               |";
inline constexpr std::string_view REPORT_SUBTITLE = "|       Level-Set Centroid Extremum Analysis     |";
inline constexpr std::string_view REPORT_CREDIT = "|       the KAV developers, 2026                 |";

static_assert(BANNER_SUBTITLE.size() == 49 && BANNER_CREDIT.size() == 49);
static_assert(REPORT_SUBTITLE.size() == 50 && REPORT_CREDIT.size() == 50);
static_assert(BANNER_SUBTITLE.substr(2, 45) == REPORT_SUBTITLE.substr(1, 45));
static_assert(BANNER_CREDIT.substr(2, 45) == REPORT_CREDIT.substr(1, 45));

}  // namespace kav
