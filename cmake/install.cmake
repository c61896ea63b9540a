# cmake --install BUILD --prefix PREFIX: the programs, their manual pages, and
# the example series that the manual pages use (PREFIX/share/kav/examples).
include(GNUInstallDirs)

install(TARGETS kav kav-plot kav-import RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kav.1 ${PROJECT_SOURCE_DIR}/man/kav-plot.1
  ${PROJECT_SOURCE_DIR}/man/kav-import.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB KAV_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.dat)
install(FILES ${KAV_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kav/examples)

if(KAV_BUILD_TESTS)
  enable_testing()
  add_test(NAME install.layout COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh ${PROJECT_BINARY_DIR})
endif()
