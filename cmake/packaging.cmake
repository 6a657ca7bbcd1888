# Installation and the Debian package: where each file goes, and the folder in which the engine
# looks for its opening books when they are not in its working directory.
#
#   cmake -DCMAKE_INSTALL_PREFIX=/opt/keldra ...   then   DESTDIR=/tmp/stage cmake --install .
#
# The prefix is fixed when the program is built (the book folder is compiled in): give it at
# configure time, not to `cmake --install --prefix`. DESTDIR only stages the files elsewhere.
include(GNUInstallDirs)

option(KELDRA_DEBIAN_LAYOUT
  "Lay the files out as the Debian package does: program in games/, licence as copyright, man page compressed" OFF)
set(KELDRA_MAINTAINER "The Keldra developers <keldra@example.org>" CACHE STRING
  "Maintainer named in the Debian package")

set(KELDRA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/keldra)
set(KELDRA_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/keldra)
set(KELDRA_INSTALL_MAN6DIR ${CMAKE_INSTALL_MANDIR}/man6)
if(KELDRA_DEBIAN_LAYOUT)
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "KELDRA_DEBIAN_LAYOUT needs -DCMAKE_INSTALL_PREFIX=/usr")
  endif()
  set(KELDRA_INSTALL_BINDIR games)
else()
  set(KELDRA_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()

# The engine's book folder after the working directory: where the books are installed (DESTDIR aside).
set(KELDRA_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/keldra)
set_source_files_properties(src/classic/book_files.cpp PROPERTIES
  COMPILE_DEFINITIONS "KELDRA_DATA_DIR=\"${KELDRA_DATA_DIR}\"")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS keldra RUNTIME DESTINATION ${KELDRA_INSTALL_BINDIR})
install(FILES books/book_ambrel_white.txt books/book_ambrel_black.txt DESTINATION ${KELDRA_INSTALL_DATADIR})
install(FILES README.md DESTINATION ${KELDRA_INSTALL_DOCDIR})

# The man page names the installed book folder.
set(man_page ${CMAKE_CURRENT_BINARY_DIR}/keldra.6)
configure_file(doc/keldra.6.in ${man_page} @ONLY)
if(KELDRA_DEBIAN_LAYOUT)
  # Debian ships the man page and the changelog gzipped without a time stamp, and the licence
  # as "copyright".
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(packed_man_page ${CMAKE_CURRENT_BINARY_DIR}/packed/keldra.6)
  set(packed_changelog ${CMAKE_CURRENT_BINARY_DIR}/packed/changelog)
  add_custom_command(OUTPUT ${packed_man_page}.gz ${packed_changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${man_page} ${packed_man_page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog ${packed_changelog}
    COMMAND ${GZIP_PROGRAM} -9nf ${packed_man_page} ${packed_changelog}
    DEPENDS ${man_page} ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog
    COMMENT "Compressing the man page and the changelog")
  add_custom_target(keldra_packed_documents ALL DEPENDS ${packed_man_page}.gz ${packed_changelog}.gz)
  install(FILES ${packed_man_page}.gz DESTINATION ${KELDRA_INSTALL_MAN6DIR})
  install(FILES ${packed_changelog}.gz DESTINATION ${KELDRA_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${KELDRA_INSTALL_DOCDIR} RENAME copyright)
else()
  install(FILES ${man_page} DESTINATION ${KELDRA_INSTALL_MAN6DIR})
  install(FILES LICENSE DESTINATION ${KELDRA_INSTALL_DOCDIR})
endif()

# The Debian package (cpack -G DEB, or `make deb` at the top): exactly the files installed above,
# under the prefix the program was built for.
if(KELDRA_DEBIAN_LAYOUT)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME keldra)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "The Keldra developers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for the ten-file board with archbishop and chancellor")
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Keldra plays the ten-file chess variant that graphical interfaces call\n"
    "gothic: files a to j, eight ranks, and besides the usual pieces an\n"
    "archbishop (bishop and knight) and a chancellor (rook and knight). It plays\n"
    "at its own console prompt or under a graphical interface over the xboard\n"
    "or the UCI protocol, with opening books for both colours.")
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELDRA_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The run-time libraries the program is linked against, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS xboard)
  include(CPack)
endif()
