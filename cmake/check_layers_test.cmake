# The layer check itself under test: on small made-up trees it must pass the
# allowed includes and fail on each kind of wall crossing, named in its report.
#
#   cmake -DWORK_DIR=<scratch folder> -P cmake/check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED WORK_DIR)
  message(FATAL_ERROR "check_layers_test: give -DWORK_DIR=<scratch folder>")
endif()
set(CHECK "${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake")
set(FAILURES 0)

# A tree in which every subsystem uses what it may.
function(write_sound_tree root)
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/src/records/problem_data.h" "#pragma once\n#include <cstdint>\n")
  file(WRITE "${root}/src/platform/platform.h" "#pragma once\n#include <cstddef>\n")
  file(WRITE "${root}/src/platform/linux/files.cpp" "#include <unistd.h>\n#include <sys/stat.h>\n#include \"platform/platform.h\"\n")
  file(WRITE "${root}/src/platform/win32/entry/program_entry.cpp" "#include <windows.h>\n#include \"run/run_sequence.h\"\n")
  file(WRITE "${root}/src/textio/text_file.h" "#pragma once\n#include \"platform/platform.h\"\n")
  file(WRITE "${root}/src/textio/text_file.cpp" "#include \"textio/text_file.h\"\n")
  file(WRITE "${root}/src/textio/failure.h" "#pragma once\n#include \"platform/platform.h\"\n")
  file(WRITE "${root}/src/textio/failure.cpp" "#include \"textio/failure.h\"\n#include \"textio/text_file.h\"\n")
  file(WRITE "${root}/src/solver/fields.h" "#pragma once\n#include \"records/problem_data.h\"\n")
  file(WRITE "${root}/src/solver/fields.cpp" "#include \"solver/fields.h\"\n#include \"textio/failure.h\"\n")
  file(WRITE "${root}/src/outputs/outputs.h" "#pragma once\n  #  include \"records/problem_data.h\"\n#include \"textio/text_file.h\"\n")
  file(WRITE "${root}/src/run/run_sequence.h" "#pragma once\n")
  file(WRITE "${root}/src/run/run_sequence.cpp"
       "#include \"run/run_sequence.h\"\n#include \"outputs/outputs.h\"\n#include \"solver/fields.h\"\n#include \"platform/platform.h\"\n")
  file(WRITE "${root}/src/study/convergence.h" "#pragma once\n#include \"records/problem_data.h\"\n")
  file(WRITE "${root}/src/study/main.cpp"
       "#include \"study/convergence.h\"\n#include \"run/run_sequence.h\"\n#include \"solver/fields.h\"\n")
endfunction()

# Runs the check on the tree at root; `expected` is "pass" or a text its report must hold.
function(expect_check name root expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${root} -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(report "${out}${err}")
  if(expected STREQUAL "pass")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${name}: the check failed on a sound tree:\n${report}")
      math(EXPR FAILURES "${FAILURES} + 1")
    endif()
  else()
    string(FIND "${report}" "${expected}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      message(SEND_ERROR "${name}: expected a failure naming \"${expected}\", got (exit ${result}):\n${report}")
      math(EXPR FAILURES "${FAILURES} + 1")
    endif()
  endif()
  set(FAILURES ${FAILURES} PARENT_SCOPE)
endfunction()

set(tree "${WORK_DIR}/tree")

write_sound_tree("${tree}")
expect_check("sound tree" "${tree}" pass)

# The solver's header reached the reader, and through it the file layer.
write_sound_tree("${tree}")
file(APPEND "${tree}/src/solver/fields.h" "#include \"run/problem_data.h\"\n")
file(WRITE "${tree}/src/run/problem_data.h" "#pragma once\n#include \"textio/text_file.h\"\n")
expect_check("solver includes run" "${tree}"
             "src/solver/fields.h includes run/problem_data.h: solver may use only")

# The study stands beside the run: the run never sees it.
write_sound_tree("${tree}")
file(APPEND "${tree}/src/run/run_sequence.cpp" "#include \"study/convergence.h\"\n")
expect_check("run includes study" "${tree}" "src/run/run_sequence.cpp includes study/convergence.h: run may use only")

# The outputs took the run's labels while the run includes the outputs.
write_sound_tree("${tree}")
file(APPEND "${tree}/src/outputs/outputs.h" "#include \"run/run_labels.h\"\n")
expect_check("outputs include run" "${tree}"
             "src/outputs/outputs.h includes run/run_labels.h: outputs may use only")

# Outputs and solver stand side by side: neither sees the other.
write_sound_tree("${tree}")
file(APPEND "${tree}/src/outputs/outputs.h" "#include \"solver/fields.h\"\n")
expect_check("outputs include solver" "${tree}" "src/outputs/outputs.h includes solver/fields.h")

# The file layer below the platform's room: textio may not be seen from platform.
write_sound_tree("${tree}")
file(APPEND "${tree}/src/platform/linux/files.cpp" "#include \"textio/text_file.h\"\n")
expect_check("platform includes textio" "${tree}" "src/platform/linux/files.cpp includes textio/text_file.h")

# The records must stay plain.
write_sound_tree("${tree}")
file(APPEND "${tree}/src/records/problem_data.h" "#include \"textio/text_file.h\"\n")
expect_check("records include textio" "${tree}" "src/records/problem_data.h includes textio/text_file.h")

# The failure report and the text files including each other.
write_sound_tree("${tree}")
file(APPEND "${tree}/src/textio/text_file.cpp" "#include \"textio/failure.h\"\n")
expect_check("failure and text files in a circle" "${tree}"
             "include each other in a circle: textio/failure, textio/text_file")

# An operating-system header outside the platform.
write_sound_tree("${tree}")
file(APPEND "${tree}/src/textio/failure.cpp" "#include <signal.h>\n")
expect_check("OS header in textio" "${tree}" "src/textio/failure.cpp includes the operating-system header <signal.h>")
write_sound_tree("${tree}")
file(APPEND "${tree}/src/run/run_sequence.cpp" "#include <sys/wait.h>\n")
expect_check("sys header in run" "${tree}" "src/run/run_sequence.cpp includes the operating-system header <sys/wait.h>")

# A folder that is no subsystem.
write_sound_tree("${tree}")
file(WRITE "${tree}/src/misc/helper.h" "#pragma once\n")
expect_check("stray folder" "${tree}" "src/misc/helper.h lies in no subsystem")

file(REMOVE_RECURSE "${tree}")
if(FAILURES GREATER 0)
  message(FATAL_ERROR "check_layers_test: ${FAILURES} case(s) failed")
endif()
message(STATUS "check_layers_test: every case as expected")
