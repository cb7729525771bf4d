# Fails when a file of a part of the code includes a header of a part above
# it. cmake -DLIST=FILE -DFORBIDDEN=REGEX -DWHAT=TEXT [-DSTAMP=FILE] -P CheckIncludes.cmake
# LIST names a file holding the files to check (a CMake list); FORBIDDEN
# matches the names of the headers they may not include. STAMP is touched
# when none does.
cmake_minimum_required(VERSION 3.25)
file(READ "${LIST}" files)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*).*" "\\1" header "${line}")
    if(header MATCHES "${FORBIDDEN}")
      string(APPEND found "\n  ${file}: ${header}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${WHAT} may not include a header of a part above it:${found}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
