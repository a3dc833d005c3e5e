# Runs one command-line test: pipes INPUT into EXE and compares standard output with the expectation.
#
# Called by ctest as: cmake -DEXE=... -DEMULATOR=... -DINPUT=dir/NAME.in -DSMALL=0|1
#                           -DWORKDIR=... -DOUTDIR=... -P run.cmake
# The expectation is dir/NAME.out, or dir/NAME.16.out for the small model where it exists;
# dir/NAME.args holds the command-line arguments, if any. The program must exit with status 0,
# or with the one in dir/NAME.status (dir/NAME.16.status for the small model where it exists). Carriage returns are dropped from
# the output first (Windows programs end their lines with CR LF). On a difference the actual
# output is kept in OUTDIR/NAME.actual and a diff is shown.
foreach(var EXE INPUT WORKDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT DEFINED OUTDIR)
  set(OUTDIR ${WORKDIR})
endif()

get_filename_component(dir ${INPUT} DIRECTORY)
get_filename_component(base ${INPUT} NAME_WLE)
set(expected ${dir}/${base}.out)
if(SMALL AND EXISTS ${dir}/${base}.16.out)
  set(expected ${dir}/${base}.16.out)
endif()
if(NOT EXISTS ${expected})
  message(FATAL_ERROR "no expected output ${expected}")
endif()

set(wantedStatus 0)
set(statusFile ${dir}/${base}.status)
if(SMALL AND EXISTS ${dir}/${base}.16.status)
  set(statusFile ${dir}/${base}.16.status)
endif()
if(EXISTS ${statusFile})
  file(READ ${statusFile} wantedStatus)
  string(STRIP "${wantedStatus}" wantedStatus)
endif()

set(args)
if(EXISTS ${dir}/${base}.args)
  file(READ ${dir}/${base}.args argText)
  string(STRIP "${argText}" argText)
  separate_arguments(args UNIX_COMMAND "${argText}")
endif()

execute_process(
  COMMAND ${EMULATOR} ${EXE} ${args}
  INPUT_FILE ${INPUT}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120
  WORKING_DIRECTORY ${WORKDIR})
string(REPLACE "\r" "" actual "${actual}")
string(REPLACE "\r" "" errors "${errors}")
file(READ ${expected} wanted)

# Differences are printed raw (message() would reflow them), then the test fails.
set(failed OFF)
if(NOT status STREQUAL wantedStatus)
  message("${EXE} exited with status ${status}, not ${wantedStatus}")
  set(failed ON)
endif()
if(NOT actual STREQUAL wanted)
  file(MAKE_DIRECTORY ${OUTDIR})
  file(WRITE ${OUTDIR}/${base}.actual "${actual}")
  message("standard output differs from ${expected} (- expected, + actual):")
  execute_process(COMMAND diff -u --label expected --label actual ${expected} ${OUTDIR}/${base}.actual)
  set(failed ON)
endif()
if(failed)
  file(MAKE_DIRECTORY ${OUTDIR})
  file(WRITE ${OUTDIR}/${base}.stderr "${errors}")
  message("standard error:")
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${OUTDIR}/${base}.stderr)
  message(FATAL_ERROR "${base} failed")
endif()
