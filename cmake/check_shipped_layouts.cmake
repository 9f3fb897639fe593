# A layout of the program is compiled when the program is built: a good layout
# compiles, each kind of bad one stops the compiler. Run with -DCXX=... -DSOURCE_DIR=...
set(probe "${SOURCE_DIR}/tests/textio/build_time/shipped_layout_probe.cpp")
function(try_layout layout expect_ok)
  execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only "-I${SOURCE_DIR}/src" "-DPROBE_LAYOUT=${layout}" "${probe}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(expect_ok AND NOT result EQUAL 0)
    message(FATAL_ERROR "the layout ${layout} should compile:\n${errors}")
  elseif(NOT expect_ok AND result EQUAL 0)
    message(FATAL_ERROR "the layout ${layout} compiled, but the compiler refuses it")
  elseif(NOT expect_ok AND NOT errors MATCHES "does not compile")
    message(FATAL_ERROR "the layout ${layout} failed for another reason:\n${errors}")
  endif()
endfunction()
try_layout("\"(3(1P,E24.15))\"" TRUE)
try_layout("\"('set title ''',A,/,'replot')\"" TRUE)
try_layout("\"3(1P,E24.15))\"" FALSE)      # no opening parenthesis
try_layout("\"(3(1P,E24.15)\"" FALSE)      # unbalanced
try_layout("\"('set title ,A112)\"" FALSE) # a literal left open
try_layout("\"(T0,A1)\"" FALSE)            # tab to column 0
try_layout("\"(E24)\"" FALSE)              # an exponent field without its digits
