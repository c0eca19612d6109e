# Installation and packages.
#
# POSIX: `cmake --install` puts ltw in bin/, the man page in share/man/man1/
# and the README in share/doc/linetwin/; `cpack -G DEB` makes
# linetwin_<version>_<arch>.deb of the same files under /usr.
# Win32: `cpack -G ZIP` makes linetwin-<version>-win32.zip holding ltw32.exe,
# the README and the man page as plain text (README.txt, ltw.txt).

# The man page with the version of project(VERSION) in its .TH line.
set(LTW_MAN_PAGE ${CMAKE_BINARY_DIR}/man/ltw.1)
configure_file(${CMAKE_SOURCE_DIR}/man/ltw.1.in ${LTW_MAN_PAGE} @ONLY)

if(WIN32)
  install(TARGETS ${LTW_PROGRAM} RUNTIME DESTINATION .)
  # The texts of the zip have CR LF line ends, as Win32 readers expect.
  set(crlf ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake)
  set(readme_text ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
  add_custom_command(OUTPUT ${readme_text}
                     COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/README.md -DOUT=${readme_text}
                             -P ${crlf}
                     DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${crlf} VERBATIM)
  add_custom_target(ltw_readme_text ALL DEPENDS ${readme_text})
  install(FILES ${readme_text} DESTINATION .)
  # The man page typeset as plain text: no escapes, no overstrikes.
  find_program(LTW_GROFF groff)
  if(LTW_GROFF)
    set(man_text ${CMAKE_CURRENT_BINARY_DIR}/ltw.txt)
    add_custom_command(OUTPUT ${man_text}
                       COMMAND ${LTW_GROFF} -man -Tascii -P-cbou ${LTW_MAN_PAGE} > ${man_text}.lf
                       COMMAND ${CMAKE_COMMAND} -DIN=${man_text}.lf -DOUT=${man_text} -P ${crlf}
                       DEPENDS ${LTW_MAN_PAGE} ${crlf} VERBATIM)
    add_custom_target(ltw_man_text ALL DEPENDS ${man_text})
    install(FILES ${man_text} DESTINATION .)
  else()
    message(WARNING "groff not found (Debian package groff-base): the zip has no ltw.txt")
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME linetwin-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  include(GNUInstallDirs)
  install(TARGETS ${LTW_PROGRAM} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${LTW_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/linetwin
          RENAME README)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The terminal library's runtime (ncursesw, with terminfo in libtinfo).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6 (>= 6.1), libtinfo6 (>= 6.1)")
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
endif()

set(CPACK_PACKAGE_NAME linetwin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Linetwin")
set(CPACK_PACKAGE_CONTACT "Linetwin maintainers <linetwin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare two text files line by line in a full-screen view")
set(CPACK_PACKAGE_DESCRIPTION
    "Linetwin (ltw) loads two text files, lines them up and shows them side by side in a "
    "text-mode view, with the differing lines and characters highlighted. In batch use the "
    "exit code tells a script whether the files are identical.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
include(CPack)
