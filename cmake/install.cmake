# Installation and packages, included once at the end of the top CMakeLists.txt.
#
# On Linux `cmake --install` lays out
#   bin/zandovir (and bin/zandovir-study where that program is built)
#   libexec/zandovir/notepad, wgnuplot     the viewer adapters
#   libexec/zandovir/zandovir-draw         the plot scripts drawn into pictures
#   libexec/zandovir/plot-script.sh        what wgnuplot and zandovir-draw share
#   share/zandovir/examples/               the example case
#   share/man/man1/zandovir.1.gz           the man page
#   share/doc/zandovir/README.md
# and `cpack` in the build folder makes the Debian package from it. The program
# finds the adapters and zandovir-draw as ../libexec/zandovir beside its own
# folder, so bin/ and libexec/ stay siblings whatever the prefix; the build tree
# gets its own copy of them in libexec/zandovir beside build/zandovir.
# From the mingw build `cpack` makes a .zip: zandovir.exe, the example case and the
# README.

set(CPACK_PACKAGE_NAME zandovir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZANDOVIR")
set(CPACK_PACKAGE_CONTACT "ZANDOVIR maintainers <maintainers@zandovir.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "steady thermoelastic bar by finite differences and in closed form")
set(CPACK_PACKAGE_DESCRIPTION
    "ZANDOVIR solves the steady one-dimensional thermoelastic problem of a straight bar
(prescribed end temperatures, a uniform heat source, both ends fixed) by three-point
finite differences and in closed form, writes both answers side by side in byte-exact
report and table files, and shows each field's plot with gnuplot.")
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

# Debian keeps its manual pages compressed, without a time stamp in the gzip header.
find_program(ZANDOVIR_GZIP gzip)
if(ZANDOVIR_GZIP)
  set(manual ${CMAKE_BINARY_DIR}/zandovir.1.gz)
  add_custom_command(OUTPUT ${manual}
                     COMMAND ${ZANDOVIR_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/man/zandovir.1 > ${manual}
                     DEPENDS docs/man/zandovir.1
                     COMMENT "Compressing the manual page")
  add_custom_target(zandovir-manual ALL DEPENDS ${manual})
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES docs/man/zandovir.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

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
  add_dependencies(zandovir_tests zandovir-manual)
endif()
