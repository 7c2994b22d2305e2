# Install layout and the Debian package.
include(GNUInstallDirs)
install(TARGETS cartmenu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page goes in compressed, as Debian keeps its manual pages.
set(cartmenu_manual ${CMAKE_CURRENT_SOURCE_DIR}/docs/cartmenu.1)
set(cartmenu_manual_gz ${CMAKE_CURRENT_BINARY_DIR}/cartmenu.1.gz)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${cartmenu_manual_gz}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${cartmenu_manual} > ${cartmenu_manual_gz}
    DEPENDS ${cartmenu_manual}
    COMMENT "Compressing the manual page")
  add_custom_target(cartmenu_manual ALL DEPENDS ${cartmenu_manual_gz})
  install(FILES ${cartmenu_manual_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${cartmenu_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cartmenu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "cartmenu maintainers <cartmenu@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen text menu that starts snes9x on a ROM image")
set(CPACK_PACKAGE_DESCRIPTION
  "cartmenu lists the SNES ROM images of the current folder with the game\n"
  "title stored in each cartridge header, lets the user set the emulator's\n"
  "options with single keys, and runs snes9x on the selected image. It can\n"
  "write the list to a plain-text report. It needs an 80x25 terminal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the shared libraries the binary links (ncursesw and
# the C++ runtime), as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS snes9x)
set(CPACK_STRIP_FILES ON)
include(CPack)
