# SPDX-License-Identifier: MIT
# What the tests, the tools and the benchmark share, in verification/: the
# seeded sequence that makes a failing round repeatable and the exact decimal
# expansion that number formatting is checked against. Headers only; a target
# that uses them links kav_verification.
include_guard(GLOBAL)

add_library(kav_verification INTERFACE)
target_include_directories(kav_verification INTERFACE ${PROJECT_SOURCE_DIR})
