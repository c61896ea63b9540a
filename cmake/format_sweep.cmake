# SPDX-License-Identifier: MIT
# The exhaustive check of format_real against exact decimal expansions. It is
# not one of the tests (every pattern takes minutes); run it by hand:
#   kav_format_sweep                            every finite float pattern
#   kav_format_sweep --sample 4000000 --seed 1  a seeded sample, for CI
include_guard(GLOBAL)

find_package(Threads REQUIRED)
add_executable(kav_format_sweep ${PROJECT_SOURCE_DIR}/tools/format_sweep.cpp)
# The exact rendering it checks against is shared with the unit tables.
target_link_libraries(kav_format_sweep PRIVATE kav_library kav_verification Threads::Threads)

# The crossings of a series' level sets, which tools/callgrind_worst_case.sh
# counts into its instruction budget.
add_executable(kav_crossing_count ${PROJECT_SOURCE_DIR}/tools/crossing_count.cpp)
target_link_libraries(kav_crossing_count PRIVATE kav_library)
