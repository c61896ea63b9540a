# cmake --install BUILD --prefix PREFIX: both programs and their manual pages.
include(GNUInstallDirs)
# kav-plot is defined there; the file is read once whichever comes first.
include(${CMAKE_CURRENT_LIST_DIR}/plot.cmake)

install(TARGETS kav kav-plot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kav.1 ${PROJECT_SOURCE_DIR}/man/kav-plot.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
