# Install layout and the Debian package.
include(GNUInstallDirs)
install(TARGETS cartmenu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
