# Fails when a file of a part of the code includes a header of a part above
# it. cmake -DLIST=FILE -DFORBIDDEN=REGEX -DWHAT=TEXT [-DALLOWED=REGEX]
#       [-DREASON=TEXT] [-DSTAMP=FILE] -P CheckIncludes.cmake
# LIST names a file holding the files to check (a CMake list); FORBIDDEN
# matches the names of the headers they may not include, unless ALLOWED
# matches them too. REASON ends the message ("a header of a part above it"
# unless given). STAMP is touched when none does.
cmake_minimum_required(VERSION 3.25)
file(READ "${LIST}" files)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*).*" "\\1" header "${line}")
    if(header MATCHES "${FORBIDDEN}" AND NOT (ALLOWED AND header MATCHES "${ALLOWED}"))
      string(APPEND found "\n  ${file}: ${header}")
    endif()
  endforeach()
endforeach()
if(found)
  if(NOT REASON)
    set(REASON "a header of a part above it")
  endif()
  message(FATAL_ERROR "${WHAT} may not include ${REASON}:${found}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
