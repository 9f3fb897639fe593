# The walls between the subsystems: fails when a file includes a header of a
# subsystem its own may not use, when a file outside src/platform includes an
# operating-system header, or when headers include each other in a circle.
#
#   cmake -DSOURCE_DIR=<folder holding src/> -P cmake/check_layers.cmake
#
# The subsystems and what each may include besides itself (the data flows upwards):
#
#   records    nothing: plain records every subsystem may see
#   platform   records                                 (the only room of OS headers)
#   textio     platform, records
#   solver     textio, platform, records
#   outputs    textio, platform, records
#   run        solver, outputs, textio, platform, records    (the entry)
#   study      run, solver, outputs, textio, platform, records
#              (zandovir-study: an entry like run's, beside it)
#
# The Windows program's entry, src/platform/win32/entry/, is an entry like run's.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "check_layers: give -DSOURCE_DIR=<folder holding src/>")
endif()

set(ROOMS records platform textio solver outputs run study)
set(USES_records "")
set(USES_platform records)
set(USES_textio platform records)
set(USES_solver textio platform records)
set(USES_outputs textio platform records)
set(USES_run solver outputs textio platform records)
set(USES_study run solver outputs textio platform records)
set(USES_entry run platform records)
set(OS_HEADERS windows.h winbase.h commctrl.h process.h io.h direct.h unistd.h fcntl.h
               signal.h csignal fenv.h cfenv spawn.h time.h pthread.h dlfcn.h
               xmmintrin.h float.h)

file(GLOB_RECURSE FILES RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
list(SORT FILES)
set(PROBLEMS "")
set(MODULES "")
set(EDGES "")

foreach(file IN LISTS FILES)
  string(REGEX MATCH "^[^/]+" room "${file}")
  if(file MATCHES "^platform/win32/entry/")
    set(room entry)
  endif()
  if(NOT room IN_LIST ROOMS AND NOT room STREQUAL "entry")
    list(APPEND PROBLEMS "src/${file} lies in no subsystem (${ROOMS})")
    continue()
  endif()
  string(REGEX REPLACE "\\.[^./]+$" "" module "${file}")
  list(APPEND MODULES "${module}")
  file(STRINGS "${SOURCE_DIR}/src/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^\">]+)[\">]")
      continue()
    endif()
    set(form "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    if(NOT room MATCHES "^(platform|entry)$" AND (header IN_LIST OS_HEADERS OR header MATCHES "^sys/"))
      list(APPEND PROBLEMS "src/${file} includes the operating-system header <${header}>: only src/platform may")
    endif()
    if(NOT form STREQUAL "\"")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" used "${header}")
    if(NOT used IN_LIST ROOMS)
      continue()
    endif()
    if(NOT used STREQUAL room AND NOT used IN_LIST USES_${room})
      string(REPLACE ";" ", " allowed "${USES_${room}}")
      list(APPEND PROBLEMS "src/${file} includes ${header}: ${room} may use only ${allowed}")
    endif()
    string(REGEX REPLACE "\\.[^./]+$" "" target "${header}")
    if(NOT target STREQUAL module)
      list(APPEND EDGES "${module}>${target}")
    endif()
  endforeach()
endforeach()

# Circles: keep pruning the files that nothing left includes, or that include
# nothing left; what remains lies on a circle (or between two).
list(REMOVE_DUPLICATES MODULES)
list(REMOVE_DUPLICATES EDGES)
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(module IN LISTS MODULES)
    set(hasIn FALSE)
    set(hasOut FALSE)
    foreach(edge IN LISTS EDGES)
      string(REPLACE ">" ";" ends "${edge}")
      list(GET ends 0 from)
      list(GET ends 1 to)
      if(to STREQUAL module AND from IN_LIST MODULES)
        set(hasIn TRUE)
      endif()
      if(from STREQUAL module AND to IN_LIST MODULES)
        set(hasOut TRUE)
      endif()
    endforeach()
    if(NOT hasIn OR NOT hasOut)
      list(REMOVE_ITEM MODULES "${module}")
      set(changed TRUE)
    endif()
  endforeach()
endwhile()
if(MODULES)
  string(REPLACE ";" ", " circle "${MODULES}")
  list(APPEND PROBLEMS "these files include each other in a circle: ${circle}")
endif()

if(PROBLEMS)
  list(LENGTH PROBLEMS count)
  string(REPLACE ";" "\n  " listed "${PROBLEMS}")
  message(FATAL_ERROR "check_layers: ${count} include(s) cross a wall:\n  ${listed}")
endif()
message(STATUS "check_layers: every include keeps to its layer")
