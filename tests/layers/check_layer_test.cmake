# The layer check: a folder's include of its own folder or of one below passes; one of a folder above fails, in a
# header as in a source, however the directive is spaced.
#   cmake -DCHECK=/path/to/check_layer.cmake -DWORK=/scratch/folder -P check_layer_test.cmake
cmake_minimum_required(VERSION 3.18)
set(cases
  "pass|dialogs.cpp|#include \"dialogs/dialog_bases.h\"\n#include \"core/numbers.h\"\n#include <wx/string.h>"
  "fail|dialogs.cpp|#include \"frame/frame.h\""
  "fail|dialogs.h|#pragma once\n  #  include \"app/app.h\""
  "fail|dialogs.cpp|#include \"document/disk_document.h\"")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 expected)
  list(GET parts 1 file)
  list(GET parts 2 text)
  file(REMOVE_RECURSE "${WORK}/dialogs")
  file(MAKE_DIRECTORY "${WORK}/dialogs")
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE "${WORK}/dialogs/${file}" "${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} "-DFOLDER=${WORK}/dialogs" "-DBELOW=resources|core" -P "${CHECK}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(expected STREQUAL "pass" AND NOT status EQUAL 0)
    message(FATAL_ERROR "refused a downward include: ${text}")
  elseif(expected STREQUAL "fail" AND status EQUAL 0)
    message(FATAL_ERROR "let an upward include through: ${text}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}/dialogs")
