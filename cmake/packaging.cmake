# Installation and the Debian package: where each file goes, and the folder in which the engine
# looks for its opening books when they are not in its working directory.
#
#   cmake -DCMAKE_INSTALL_PREFIX=$HOME/.local ...   then   DESTDIR=/tmp/stage cmake --install .
#
# The prefix is fixed when the program is built (the book folder is compiled in): give it at
# configure time, not to `cmake --install --prefix`. DESTDIR only stages the files elsewhere.
include(GNUInstallDirs)

option(KELDRA_DEBIAN_LAYOUT
  "Lay the files out as the Debian package does: program and data in the games folders, hardened build, licence as copyright, documents compressed" OFF)

set(KELDRA_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/keldra)
set(KELDRA_INSTALL_MAN6DIR ${CMAKE_INSTALL_MANDIR}/man6)
# xboard lists every engine that has a file in this folder (its "plugin" folder for xboard-protocol engines).
set(KELDRA_INSTALL_XBOARD_PLUGINDIR ${CMAKE_INSTALL_DATADIR}/games/plugins/xboard)
if(KELDRA_DEBIAN_LAYOUT)
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "KELDRA_DEBIAN_LAYOUT needs -DCMAKE_INSTALL_PREFIX=/usr")
  endif()
  # Debian's games keep their program in /usr/games and their data in /usr/share/games/<package>.
  set(KELDRA_INSTALL_BINDIR games)
  set(KELDRA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/keldra)
else()
  set(KELDRA_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(KELDRA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/keldra)
endif()

# The engine's book folder after the working directory: where the books are installed (DESTDIR aside).
set(KELDRA_DATA_DIR ${CMAKE_INSTALL_PREFIX}/${KELDRA_INSTALL_DATADIR})
set_source_files_properties(src/classic/book_files.cpp PROPERTIES
  COMPILE_DEFINITIONS "KELDRA_DATA_DIR=\"${KELDRA_DATA_DIR}\"")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS keldra RUNTIME DESTINATION ${KELDRA_INSTALL_BINDIR})
install(FILES books/book_ambrel_white.txt books/book_ambrel_black.txt DESTINATION ${KELDRA_INSTALL_DATADIR})
install(FILES README.md doc/results.md DESTINATION ${KELDRA_INSTALL_DOCDIR})

# The xboard engine registration: the engine command (a plain name where the program lands on the
# user's PATH, as in the Debian package), its protocol and the variant it plays in that protocol.
if(KELDRA_DEBIAN_LAYOUT)
  set(KELDRA_ENGINE_COMMAND keldra)
else()
  set(KELDRA_ENGINE_COMMAND ${CMAKE_INSTALL_PREFIX}/${KELDRA_INSTALL_BINDIR}/keldra)
endif()
configure_file(doc/keldra.eng.in ${CMAKE_CURRENT_BINARY_DIR}/keldra.eng @ONLY)
set(KELDRA_XBOARD_PLUGIN_FILE ${CMAKE_INSTALL_PREFIX}/${KELDRA_INSTALL_XBOARD_PLUGINDIR}/keldra.eng)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/keldra.eng DESTINATION ${KELDRA_INSTALL_XBOARD_PLUGINDIR})

# The release date, for the man page: the date of the newest changelog entry.
file(STRINGS doc/changelog.in changelog_trailers REGEX "^ -- ")
list(GET changelog_trailers 0 newest_trailer)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT newest_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "doc/changelog.in: no date in the newest entry's trailer line")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
list(FIND months ${CMAKE_MATCH_2} month_index)
math(EXPR month "${month_index} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" month "${month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" day "${day}")
set(KELDRA_RELEASE_DATE "${year}-${month}-${day}")

# The man page, made after the program: its UCI options are the ones the program announces.
set(man_page ${CMAKE_CURRENT_BINARY_DIR}/keldra.6)
configure_file(doc/keldra.6.in ${CMAKE_CURRENT_BINARY_DIR}/keldra.6.configured @ONLY)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -DKELDRA=$<TARGET_FILE:keldra> -DPAGE_IN=${CMAKE_CURRENT_BINARY_DIR}/keldra.6.configured
    -DDESCRIPTIONS=${CMAKE_CURRENT_SOURCE_DIR}/doc/uci_options.txt -DPAGE_OUT=${man_page}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page_options.cmake
  DEPENDS keldra ${CMAKE_CURRENT_BINARY_DIR}/keldra.6.configured ${CMAKE_CURRENT_SOURCE_DIR}/doc/uci_options.txt
    ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page_options.cmake
  COMMENT "Writing the man page with the UCI options the program announces")
# The documents made at build time, in one target (the packed copies of the Debian layout join it).
set(KELDRA_MADE_DOCUMENTS ${man_page})

# The maintainer named in the Debian package and its changelog. Empty: the person building, from
# DEBFULLNAME and DEBEMAIL (or EMAIL), the variables Debian's own tools read, else git's user.name
# and user.email, else the login name at the host's mail name. Where none of them names anyone (a
# fresh machine, or root without a mail name), a builder at a reserved domain stands in, so that
# the package still passes lintian.
set(KELDRA_MAINTAINER "" CACHE STRING "Maintainer of the Debian package, \"Name <address>\" (empty: the person building)")
set(KELDRA_FALLBACK_MAINTAINER_NAME "Keldra builder")
set(KELDRA_FALLBACK_MAINTAINER_EMAIL "builder@keldra.invalid")

# The maintainer: KELDRA_MAINTAINER, else the person building, else the stand-in.
function(find_maintainer result)
  if(KELDRA_MAINTAINER)
    set(${result} "${KELDRA_MAINTAINER}" PARENT_SCOPE)
    return()
  endif()
  set(name "$ENV{DEBFULLNAME}")
  set(email "$ENV{DEBEMAIL}")
  if(NOT email)
    set(email "$ENV{EMAIL}")
  endif()
  find_program(GIT_PROGRAM git)
  foreach(field name email)
    if(NOT ${field} AND GIT_PROGRAM)
      execute_process(COMMAND ${GIT_PROGRAM} config user.${field} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE ${field} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endforeach()
  execute_process(COMMAND id -un OUTPUT_VARIABLE login OUTPUT_STRIP_TRAILING_WHITESPACE)
  # lintian refuses root as a contact, and a host without a mail name as an address.
  if(NOT name)
    set(name "${login}")
  endif()
  if(name STREQUAL "root")
    set(name "${KELDRA_FALLBACK_MAINTAINER_NAME}")
  endif()
  if(NOT email AND EXISTS /etc/mailname AND NOT login STREQUAL "root")
    file(STRINGS /etc/mailname host LIMIT_COUNT 1)
    set(email "${login}@${host}")
  endif()
  if(NOT email)
    set(email "${KELDRA_FALLBACK_MAINTAINER_EMAIL}")
  endif()
  set(${result} "${name} <${email}>" PARENT_SCOPE)
endfunction()

if(KELDRA_DEBIAN_LAYOUT)
  find_maintainer(KELDRA_PACKAGE_MAINTAINER)
  message(NOTICE "Maintainer of the package: ${KELDRA_PACKAGE_MAINTAINER}")
  configure_file(doc/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)

  # The tools the package build calls, each with the package that brings it: without them CPack
  # would build a package with no Depends line.
  set(missing_tools "")
  set(missing_packages "")
  foreach(tool_and_package dpkg-buildflags:dpkg-dev dpkg-shlibdeps:dpkg-dev file:file)
    string(REPLACE ":" ";" tool_and_package "${tool_and_package}")
    list(GET tool_and_package 0 tool)
    list(GET tool_and_package 1 package)
    string(MAKE_C_IDENTIFIER "${tool}" tool_variable)
    find_program(${tool_variable}_PROGRAM ${tool})
    if(NOT ${tool_variable}_PROGRAM)
      list(APPEND missing_tools ${tool})
      list(APPEND missing_packages ${package})
    endif()
  endforeach()
  if(missing_tools)
    list(REMOVE_DUPLICATES missing_packages)
    list(JOIN missing_tools ", " missing_tools)
    list(JOIN missing_packages " " missing_packages)
    message(FATAL_ERROR "The Debian package needs ${missing_tools}: apt-get install ${missing_packages}")
  endif()

  # Debian's hardening flags, all of them (fortified functions, stack protector, read-only
  # relocations bound at start-up), without its -g and -O2: the release build keeps its own -O3.
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
        ${dpkg_buildflags_PROGRAM} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(KELDRA_DPKG_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  foreach(target keldra_core keldra)
    target_compile_options(${target} PRIVATE ${KELDRA_DPKG_CPPFLAGS} ${KELDRA_DPKG_CXXFLAGS})
  endforeach()
  target_link_options(keldra PRIVATE ${KELDRA_DPKG_LDFLAGS})

  # Debian ships the man page and the changelog gzipped without a time stamp, and the licence
  # as "copyright".
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(packed_man_page ${CMAKE_CURRENT_BINARY_DIR}/packed/keldra.6)
  set(packed_changelog ${CMAKE_CURRENT_BINARY_DIR}/packed/changelog)
  add_custom_command(OUTPUT ${packed_man_page}.gz ${packed_changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${man_page} ${packed_man_page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/changelog ${packed_changelog}
    COMMAND ${GZIP_PROGRAM} -9nf ${packed_man_page} ${packed_changelog}
    DEPENDS ${man_page} ${CMAKE_CURRENT_BINARY_DIR}/changelog
    COMMENT "Compressing the man page and the changelog")
  list(APPEND KELDRA_MADE_DOCUMENTS ${packed_man_page}.gz ${packed_changelog}.gz)
  install(FILES ${packed_man_page}.gz DESTINATION ${KELDRA_INSTALL_MAN6DIR})
  install(FILES ${packed_changelog}.gz DESTINATION ${KELDRA_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${KELDRA_INSTALL_DOCDIR} RENAME copyright)
  # The book files are data the engine reads, though their names end in .txt.
  install(FILES doc/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME keldra)
  # Stripped as Debian's own package tools strip: the symbols, and the compiler's notes and comments.
  install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
    --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KELDRA_INSTALL_BINDIR}/keldra\"
    COMMAND_ERROR_IS_FATAL ANY)")
else()
  install(FILES ${man_page} DESTINATION ${KELDRA_INSTALL_MAN6DIR})
  install(FILES LICENSE DESTINATION ${KELDRA_INSTALL_DOCDIR})
endif()

add_custom_target(keldra_documents ALL DEPENDS ${KELDRA_MADE_DOCUMENTS})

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
    "archbishop (bishop and knight) and a chancellor (rook and knight); over UCI\n"
    "also capablanca, the same pieces from another start position. It plays\n"
    "at its own console prompt or under a graphical interface over the xboard\n"
    "or the UCI protocol, with opening books for both colours, and it appears\n"
    "in xboard's engine list.")
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELDRA_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The run-time libraries the program is linked against, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS xboard)
  include(CPack)
endif()
