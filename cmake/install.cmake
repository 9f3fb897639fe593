# Installation and packages, included once at the end of the top CMakeLists.txt.
#
# On Linux `cmake --install` lays out
#   bin/zandovir (and bin/zandovir-study where that program is built)
#   libexec/zandovir/notepad, wgnuplot     the viewer adapters
#   libexec/zandovir/zandovir-draw         the plot scripts drawn into pictures
#   libexec/zandovir/plot-script.sh        what wgnuplot and zandovir-draw share
#   share/zandovir/examples/               the example case
#   share/man/man1/zandovir.1.gz, zandovir-study.1.gz   the manual pages
#   share/doc/zandovir/README.md, copyright, changelog.gz
# and `cpack` in the build folder makes the Debian package from it;
# `cmake --build build --target uninstall` removes what the last `cmake --install`
# from that build folder put in place. The program finds the adapters and
# zandovir-draw as ../libexec/zandovir beside its own folder, so bin/ and
# libexec/ stay siblings whatever the prefix; the build tree gets its own copy of
# them in libexec/zandovir beside build/zandovir.
# From the mingw build `cpack` makes a .zip: zandovir.exe, the example case and the
# README.

set(CPACK_PACKAGE_NAME zandovir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZANDOVIR")
set(CPACK_PACKAGE_CONTACT "ZANDOVIR maintainers <maintainers@zandovir.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "steady thermoelastic bar by finite differences and in closed form")
# Debian's rule: no line of the extended description over 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "ZANDOVIR solves the steady one-dimensional thermoelastic problem of a
straight bar (prescribed end temperatures, a uniform heat source, both ends
fixed) by three-point finite differences and in closed form, writes both
answers side by side in byte-exact report and table files, and shows each
field's plot with gnuplot. zandovir-study solves a case on nested grids and
shows how the difference between the two answers falls as the grid gets finer.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS zandovir RUNTIME DESTINATION .)
  if(TARGET zandovir-study)
    install(TARGETS zandovir-study RUNTIME DESTINATION .)
  endif()
  install(FILES examples/dados.ent examples/T.gnu examples/u.gnu examples/e.gnu examples/s.gnu
          DESTINATION example)
  install(FILES README.md DESTINATION .)
  install(FILES docs/windows.md docs/windows-frame.png docs/windows-failure-box.png DESTINATION docs)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
set(ZANDOVIR_ADAPTERS notepad wgnuplot zandovir-draw)
foreach(adapter IN LISTS ZANDOVIR_ADAPTERS ITEMS plot-script.sh)
  configure_file(tools/${adapter} ${CMAKE_BINARY_DIR}/libexec/zandovir/${adapter} COPYONLY)
endforeach()

install(TARGETS zandovir RUNTIME DESTINATION bin)
if(TARGET zandovir-study)
  install(TARGETS zandovir-study RUNTIME DESTINATION bin)
endif()
list(TRANSFORM ZANDOVIR_ADAPTERS PREPEND tools/ OUTPUT_VARIABLE ZANDOVIR_ADAPTER_FILES)
install(PROGRAMS ${ZANDOVIR_ADAPTER_FILES} DESTINATION libexec/zandovir)
install(FILES tools/plot-script.sh DESTINATION libexec/zandovir)
install(FILES examples/dados.ent examples/T.gnu examples/u.gnu examples/e.gnu examples/s.gnu
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zandovir/examples)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian keeps its manual pages and the changelog compressed, without a time stamp
# in the gzip header. They are compressed when the build folder is configured (and
# again whenever a source changes), so that `cmake --install` needs nothing built
# beyond the two programs.
set(ZANDOVIR_MANUALS docs/man/zandovir.1)
if(TARGET zandovir-study)
  list(APPEND ZANDOVIR_MANUALS docs/man/zandovir-study.1)
endif()
find_program(ZANDOVIR_GZIP gzip)
# Installs `source` into `destination`, gzipped where gzip is found.
function(zandovir_install_compressed source destination)
  if(NOT ZANDOVIR_GZIP)
    install(FILES ${source} DESTINATION ${destination})
    return()
  endif()
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/compressed)
  execute_process(COMMAND ${ZANDOVIR_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source}
                  OUTPUT_FILE ${compressed} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source} into ${compressed} (${status})")
  endif()
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()
foreach(manual IN LISTS ZANDOVIR_MANUALS)
  zandovir_install_compressed(${manual} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES docs/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
zandovir_install_compressed(docs/debian/changelog ${CMAKE_INSTALL_DOCDIR})

# The uninstall works from a record of the last install into a prefix, kept beside
# install_manifest.txt: cpack rewrites that manifest with the package's own paths
# (/usr/bin/...), which an uninstall must never touch. Installs under DESTDIR
# (cpack's among them) are staged for something else and leave the record alone.
# ZANDOVIR_INSTALL_RECORD in the environment names another file for the record:
# the tests' installs into scratch prefixes keep the build folder's record, and so
# the user's own install, untouched. This stays the last install rule, so that the
# record lists every file.
set(ZANDOVIR_INSTALL_RECORD ${CMAKE_BINARY_DIR}/install_record.txt)
install(CODE "
if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
  set(zandovir_record \"${ZANDOVIR_INSTALL_RECORD}\")
  if(NOT \"\$ENV{ZANDOVIR_INSTALL_RECORD}\" STREQUAL \"\")
    set(zandovir_record \"\$ENV{ZANDOVIR_INSTALL_RECORD}\")
  endif()
  get_filename_component(zandovir_prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  string(REPLACE \";\" \"\\n\" zandovir_files \"\${CMAKE_INSTALL_MANIFEST_FILES}\")
  file(WRITE \"\${zandovir_record}\" \"\${zandovir_prefix}\\n\${zandovir_files}\\n\")
endif()")
add_custom_target(uninstall
                  COMMAND ${CMAKE_COMMAND} -DRECORD=${ZANDOVIR_INSTALL_RECORD}
                          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
                  COMMENT "Removing what the last cmake --install from this build folder put in place"
                  VERBATIM)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program needs are found by dpkg-shlibdeps; the viewers are
# optional, a run without them still writes every file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot | gnuplot-nox, nano | editor")
include(CPack)

# The installation tests install this build folder into scratch prefixes and
# package it.
if(TARGET zandovir_tests)
  target_compile_definitions(zandovir_tests PRIVATE
    ZANDOVIR_BUILD_DIR="${CMAKE_BINARY_DIR}"
    ZANDOVIR_CMAKE_COMMAND="${CMAKE_COMMAND}"
    ZANDOVIR_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}")
endif()
