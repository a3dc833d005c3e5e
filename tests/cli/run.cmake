# Runs one command-line test: pipes INPUT into EXE and compares standard output with the expectation.
#
# Called by ctest as: cmake -DEXE=... -DEMULATOR=... -DINPUT=dir/NAME.in -DSMALL=0|1
#                           -DWORKDIR=... -DLIBDIR=... -DOUTDIR=... -P run.cmake
# The program runs in WORKDIR (the sessions' fixtures); with -DFRESH=ON the folder is emptied
# (made) first, for a session that writes files. In its output the prelude's folder
# LIBDIR is written <lib> and WORKDIR <dir>, so expectations hold wherever the tree is; a
# Windows program spells these paths with a drive, backslashes and perhaps another case, so
# there they are matched without regard to case or separator.
# The expectation is dir/NAME.out, or dir/NAME.16.out for the small model where it exists;
# dir/NAME.args holds the command-line arguments, if any (<lib> there is LIBDIR). The program must exit with status 0,
# or with the one in dir/NAME.status (dir/NAME.16.status for the small model where it exists). Carriage returns are dropped from
# the output first (Windows programs end their lines with CR LF). On a difference the actual
# output is kept in OUTDIR/NAME.actual and a diff is shown.
foreach(var EXE INPUT WORKDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run.cmake needs -D${var}=...")
  endif()
endforeach()
if(FRESH)
  file(REMOVE_RECURSE ${WORKDIR})
  file(MAKE_DIRECTORY ${WORKDIR})
endif()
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
  if(DEFINED LIBDIR)
    string(REPLACE "<lib>" "${LIBDIR}" argText "${argText}")   # the prelude's folder
  endif()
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

# A regular expression for path: with windows, any case, either separator and a drive before it.
function(pathPattern path windows out)
  string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" escaped "${path}")
  if(windows)
    set(pattern "([A-Za-z]:)?")
    string(LENGTH "${path}" n)
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
      string(SUBSTRING "${path}" ${i} 1 c)
      string(TOLOWER "${c}" lower)
      string(TOUPPER "${c}" upper)
      if(c STREQUAL "/" OR c STREQUAL "\\")
        string(APPEND pattern "[/\\]")
      elseif(NOT lower STREQUAL upper)
        string(APPEND pattern "[${lower}${upper}]")
      elseif(c MATCHES "[][.*+?^$()|]")
        string(APPEND pattern "\\${c}")
      else()
        string(APPEND pattern "${c}")
      endif()
    endforeach()
    set(escaped "${pattern}")
  endif()
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

set(windows OFF)
if(EXE MATCHES "\\.exe$")
  set(windows ON)
endif()
set(places)
if(DEFINED LIBDIR)
  list(APPEND places "${LIBDIR}=<lib>")
endif()
list(APPEND places "${WORKDIR}=<dir>")
foreach(place ${places})
  string(FIND "${place}" "=" cut REVERSE)
  string(SUBSTRING "${place}" 0 ${cut} path)
  math(EXPR from "${cut} + 1")
  string(SUBSTRING "${place}" ${from} -1 marker)
  pathPattern("${path}" ${windows} pattern)
  string(REGEX REPLACE "${pattern}" "${marker}" actual "${actual}")
endforeach()
file(READ ${expected} wanted)

# On Windows a script's path is lower case with backslashes: the rest of a path after <lib>
# or <dir> is compared without regard to case or separator.
function(foldPaths var)
  set(text "${${var}}")
  string(REGEX MATCHALL "<(lib|dir)>[^ \"\n]*" tails "${text}")
  foreach(tail ${tails})
    string(TOLOWER "${tail}" folded)
    string(REPLACE "\\" "/" folded "${folded}")
    string(REPLACE "${tail}" "${folded}" text "${text}")
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
if(windows)
  foldPaths(actual)
  foldPaths(wanted)
endif()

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
