# cmake --install BUILD --prefix PREFIX: both programs and their manual pages.
include(GNUInstallDirs)

install(TARGETS kav kav-plot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kav.1 ${PROJECT_SOURCE_DIR}/man/kav-plot.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
