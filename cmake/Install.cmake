# Installation and packaging: the programs, the course in share/grafolin, the
# man pages written from the programs' option lists, the desktop entry, the
# fonts' acknowledgement, and a .deb through CPack. Included at the end of the
# top-level CMakeLists, once every target exists.
include(GNUInstallDirs)
# Two packages: the tutor (grafolin) and the class server (grafolin-server).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME tutor)

set(GRAFOLIN_DATADIR "" CACHE PATH
  "Absolute folder of the installed course, for layouts where it is not ../${CMAKE_INSTALL_DATADIR}/grafolin beside the binaries (empty: that relative folder only)")

# An installed tutor finds its course relative to its own binary, so that the
# same build works under any prefix and from an unpacked package.
set(grafolin_install_data ${CMAKE_INSTALL_DATADIR}/grafolin)
file(RELATIVE_PATH grafolin_relative_data
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${grafolin_install_data})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/pc/install_dir.cpp DIRECTORY ${CMAKE_SOURCE_DIR}/pc
  APPEND PROPERTY COMPILE_DEFINITIONS
  GRAFOLIN_RELATIVE_DATADIR="${grafolin_relative_data}" GRAFOLIN_DATADIR="${GRAFOLIN_DATADIR}")

# ---------------------------------------------------------------- man pages
add_executable(grafolin_mkman ${CMAKE_SOURCE_DIR}/packaging/mkman.cpp ${CMAKE_SOURCE_DIR}/packaging/man_page.cpp)
target_link_libraries(grafolin_mkman PRIVATE grafolin_pc)
set_target_properties(grafolin_mkman PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)

set(GRAFOLIN_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${GRAFOLIN_MAN_DIR})
add_custom_command(OUTPUT ${GRAFOLIN_MAN_DIR}/tutor.6
  COMMAND grafolin_mkman tutor $<IF:$<BOOL:${GRAFOLIN_DATADIR}>,${GRAFOLIN_DATADIR},${grafolin_install_data}>
          ${GRAFOLIN_MAN_DIR}/tutor.6
  DEPENDS grafolin_mkman
  COMMENT "Writing the tutor's man page"
  VERBATIM)
set(grafolin_man_pages ${GRAFOLIN_MAN_DIR}/tutor.6)
if(TARGET navhint)
  # navhint takes no options of its own; its page says what it does.
  add_custom_command(OUTPUT ${GRAFOLIN_MAN_DIR}/navhint.1
    COMMAND grafolin_mkman navhint ${GRAFOLIN_MAN_DIR}/navhint.1
    DEPENDS grafolin_mkman
    COMMENT "Writing navhint's man page"
    VERBATIM)
  list(APPEND grafolin_man_pages ${GRAFOLIN_MAN_DIR}/navhint.1)
endif()
add_custom_target(grafolin_man ALL DEPENDS ${grafolin_man_pages})

# ---------------------------------------------------------------- install
install(TARGETS tutor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET navhint)
  install(TARGETS navhint RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Every file the build assembles for the tutor, but never a learner's saved
# exercise or a save's temporary file left from running in the build tree.
install(DIRECTORY ${GRAFOLIN_COURSE_DIR}/ DESTINATION ${grafolin_install_data}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  REGEX "/[Pp][Aa][Uu][Ss][Ee][Dd]\\.[Dd][Aa][Tt](\\.[^/]*)?$" EXCLUDE)

install(DIRECTORY ${GRAFOLIN_COURSE2_DIR}/ DESTINATION ${grafolin_install_data}/course2
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  REGEX "/[Pp][Aa][Uu][Ss][Ee][Dd]\\.[Dd][Aa][Tt](\\.[^/]*)?$" EXCLUDE)

install(FILES ${GRAFOLIN_MAN_DIR}/tutor.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(TARGET navhint)
  install(FILES ${GRAFOLIN_MAN_DIR}/navhint.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/tools/mkfonts/HERSHEY-LICENSE ${CMAKE_SOURCE_DIR}/tools/mkfonts/FONTS-LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/grafolin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/grafolin.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# ---------------------------------------------------------------- class server
# The server with the web page's files (the web build's, made by `make web`
# before `make package`), the rule cards it quotes, and a systemd unit that
# the package does not enable.
if(TARGET grafolin-server)
  set(grafolin_server_data ${CMAKE_INSTALL_DATADIR}/grafolin-server)
  install(TARGETS grafolin-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  foreach(web_file index.html tutor.js tutor.wasm tutor.data)
    install(FILES ${CMAKE_BINARY_DIR}/web/${web_file} DESTINATION ${grafolin_server_data}/web COMPONENT server OPTIONAL)
  endforeach()
  foreach(course course course2)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/${course}/ DESTINATION ${grafolin_server_data}/${course}
      COMPONENT server OPTIONAL FILES_MATCHING PATTERN REGLAS.DAT)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/grafolin-server/grafolin-server.service DESTINATION lib/systemd/system COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/server/API.md ${CMAKE_SOURCE_DIR}/README.md
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/grafolin-server COMPONENT server)
endif()

# ---------------------------------------------------------------- package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grafolin)
set(CPACK_PACKAGE_VENDOR "Grafolin team")
set(CPACK_PACKAGE_CONTACT "Grafolin team")
set(grafolin_tutor_summary "Spanish spelling tutor for the text screen")
# Each package's first line of description is its own: CPack puts the
# project's summary before every component's description unless the summary
# is its default, so it is left at that.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_PACKAGE_NAME} built using CMake")
set(CPACK_PACKAGE_DESCRIPTION [=[Grafolin is a spelling tutor for Spanish: twelve exercises of Spanish
texts in which the learner fills every blank with the right letter, with
grades, rule cards and practices. It runs in a terminal or in its own
window. navhint keeps a navigation hint on the top rows of the terminal
over the programs started from it.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Grafolin team")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL2 (the window, and sound where ALSA has no device) and ALSA's libasound
# (the sound) are opened at run time: not shared library dependencies, but
# wanted beside the terminal.
set(CPACK_DEBIAN_TUTOR_PACKAGE_RECOMMENDS "libsdl2-2.0-0, libasound2")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tutor)
set(CPACK_DEBIAN_TUTOR_PACKAGE_NAME grafolin)
set(CPACK_DEBIAN_TUTOR_DESCRIPTION "${grafolin_tutor_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
if(TARGET grafolin-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
  set(CPACK_DEBIAN_SERVER_PACKAGE_NAME grafolin-server)
  set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "passwd")
  set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql")
  set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/grafolin-server/postinst)
  set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_SERVER_DESCRIPTION [=[Grafolin class server for a school
grafolin-server serves the Grafolin spelling tutor's web page to every
tablet and computer of a school and gathers every learner's work for the
teacher: a class roster, a class table, each learner's attempts and the
spelling rules the class misses most. SQLite by default, PostgreSQL for
several schools.]=])
endif()
include(CPack)
