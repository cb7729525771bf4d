# Shared helpers for the project's CMake files.

# grafolin_test(NAME src... LIBS lib...): a GoogleTest executable registered with CTest.
# Tests find the build's course folder, the source tree and the programs in
# GRAFOLIN_COURSE_DIR, GRAFOLIN_SOURCE_DIR and GRAFOLIN_BIN_DIR (tests/test_env.cpp).
function(grafolin_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS} ${CMAKE_SOURCE_DIR}/tests/test_env.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})  # for tests/ headers
  target_compile_definitions(${name} PRIVATE
    GRAFOLIN_TEST_COURSE_DIR="${GRAFOLIN_COURSE_DIR}"
    GRAFOLIN_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GRAFOLIN_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# Subfolders that a part of the project adds only once it exists.
function(grafolin_optional_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# grafolin_check_includes(NAME FILES file... FORBIDDEN regex WHAT text): a
# target that fails the build when one of FILES includes a header whose name
# matches FORBIDDEN (a lower part of the code including a higher one). It
# runs again whenever one of the files changes; make a library depend on it.
function(grafolin_check_includes name)
  cmake_parse_arguments(C "" "FORBIDDEN;ALLOWED;REASON;WHAT" "FILES" ${ARGN})
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${name}.files)
  file(WRITE ${list} "${C_FILES}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DFORBIDDEN=${C_FORBIDDEN} -DALLOWED=${C_ALLOWED}
            -DREASON=${C_REASON} -DWHAT=${C_WHAT} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${C_FILES} ${list} ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking that ${C_WHAT} includes no header above it"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${stamp})
endfunction()

# grafolin_messages_table(TARGET): the Spanish catalogue po/es.po as the table
# pc/messages.cpp includes, made at build time for TARGET (which compiles
# pc/messages.cpp) and made again whenever the catalogue changes.
function(grafolin_messages_table target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/messages)
  set(table ${dir}/messages_es.inc)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${table}
    COMMAND ${CMAKE_COMMAND} -DPO=${CMAKE_SOURCE_DIR}/po/es.po -DOUT=${table}
            -P ${CMAKE_SOURCE_DIR}/cmake/PoTable.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/po/es.po ${CMAKE_SOURCE_DIR}/cmake/PoTable.cmake
    COMMENT "Making the table of the Spanish messages"
    VERBATIM)
  target_sources(${target} PRIVATE ${table})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
