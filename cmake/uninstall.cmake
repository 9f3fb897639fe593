# Removes what the last `cmake --install` from a build folder put in place:
#   cmake -DRECORD=<build>/install_record.txt -P uninstall.cmake
# The record is the install's prefix on its first line, then one installed file a
# line. Each file goes, then each folder that is left empty and belongs to the
# program alone (a folder named zandovir inside the prefix, and the folders under
# it); bin/, share/man/ and the prefix itself stay, as they may hold the user's own
# files. A file that is already gone is passed over. A file that cannot be removed
# is named at the end, the record is kept, and the uninstall fails, so that it can
# be run again (as root for a system prefix).
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED RECORD)
  message(FATAL_ERROR "uninstall.cmake needs -DRECORD=<build folder>/install_record.txt")
endif()
if(NOT EXISTS "${RECORD}")
  message(STATUS "Nothing to uninstall: ${RECORD} does not exist (no `cmake --install` "
                 "from this build folder since the last uninstall)")
  return()
endif()

file(STRINGS "${RECORD}" lines)
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "${RECORD} is empty; it should name the install's prefix on its first line. "
                      "Install again (cmake --install) or remove the installed files by hand.")
endif()
list(POP_FRONT lines prefix)
if(NOT IS_ABSOLUTE "${prefix}")
  message(FATAL_ERROR "${RECORD} names \"${prefix}\" as the install's prefix, which is not an absolute path. "
                      "Install again (cmake --install) or remove the installed files by hand.")
endif()
string(REGEX REPLACE "/+$" "" prefix "${prefix}")

# True in `out` when `folder` lies strictly inside the prefix and a part of its path
# below the prefix is named zandovir.
function(belongs_to_the_program folder out)
  set(${out} FALSE PARENT_SCOPE)
  string(LENGTH "${prefix}/" length)
  string(SUBSTRING "${folder}/" 0 ${length} head)
  if(NOT head STREQUAL "${prefix}/" OR folder STREQUAL prefix)
    return()
  endif()
  string(SUBSTRING "${folder}" ${length} -1 below)
  string(REPLACE "/" ";" parts "${below}")
  if("zandovir" IN_LIST parts)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(removed 0)
set(failed "")
set(folders "")
foreach(path IN LISTS lines)
  if(path STREQUAL "")
    continue()
  endif()
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    list(APPEND failed "${path} (a folder now, not the file that was installed)")
    continue()
  endif()
  if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    continue()
  endif()
  file(REMOVE "${path}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    list(APPEND failed "${path}")
    continue()
  endif()
  message(STATUS "Removed ${path}")
  math(EXPR removed "${removed} + 1")
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

# The program's folders, deepest first, each removed when nothing is left in it.
set(candidates "")
foreach(folder IN LISTS folders)
  while(TRUE)
    belongs_to_the_program("${folder}" ours)
    if(NOT ours)
      break()
    endif()
    list(APPEND candidates "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES candidates)
list(SORT candidates ORDER DESCENDING)
foreach(folder IN LISTS candidates)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}" AND left STREQUAL "")
    file(REMOVE_RECURSE "${folder}")
    if(IS_DIRECTORY "${folder}")
      list(APPEND failed "${folder}")
    else()
      message(STATUS "Removed ${folder}/")
    endif()
  endif()
endforeach()

if(NOT failed STREQUAL "")
  list(JOIN failed "\n  " names)
  message(FATAL_ERROR "Could not remove:\n  ${names}\n"
                      "Everything else recorded is gone. Remove these by hand, or run the uninstall "
                      "again with the rights to write in ${prefix} (as root for a system prefix).")
endif()
file(REMOVE "${RECORD}")
message(STATUS "Uninstalled ${removed} files from ${prefix}")
