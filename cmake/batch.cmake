# kav-batch: analyses many series files unattended and prints one table of
# the results. Its parts are a library of their own so that the unit tests
# can check them.
include_guard(GLOBAL)

find_package(Threads REQUIRED)
file(GLOB KAV_BATCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/batch/*.cpp)
list(FILTER KAV_BATCH_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(kav_batch_library STATIC ${KAV_BATCH_SOURCES})
target_link_libraries(kav_batch_library PUBLIC kav_dialog Threads::Threads)

add_executable(kav-batch ${PROJECT_SOURCE_DIR}/src/batch/main.cpp)
target_link_libraries(kav-batch PRIVATE kav_batch_library)
target_compile_definitions(kav-batch PRIVATE KAV_VERSION="${PROJECT_VERSION}")
if(NOT KAV_SANITIZE AND NOT KAV_FUZZ)
  target_link_options(kav-batch PRIVATE -static-libstdc++ -static-libgcc)
endif()
if(KAV_FUZZ)
  target_link_options(kav-batch PRIVATE -fsanitize=address,undefined)
endif()

include(GNUInstallDirs)
install(TARGETS kav-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kav-batch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
