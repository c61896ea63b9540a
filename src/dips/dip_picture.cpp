// SPDX-License-Identifier: MIT
#include "dips/dip_picture.h"

namespace kav::dips {

std::optional<std::string> write_dips_picture(const std::string&, const struct stat&, const Record&,
                                              const DipsResult&) {
  return std::string("not drawn yet");
}

}  // namespace kav::dips
