# Runs a windowed program on a bundled example under a virtual 1600 x 1000 display with
# a window manager, up to its first question, and checks what it showed there: every
# window on the screen shows something (no empty window behind a question), every title
# whole, every frame inside the screen.
#   cmake -DXVFB_RUN=... -DOPENBOX=... -DPROGRAM=... -DINPUT=... -DEXAMPLE=<folder>
#         -DWORK=<folder> -P windows_on_screen.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(COPY "${EXAMPLE}/" DESTINATION "${WORK}")
set(shot "${WORK}/first_question.png")
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24"
          sh -c "\"$1\" >/dev/null 2>&1 & sleep 1; shift; exec \"$@\"" sh "${OPENBOX}"
          env REALWIN_BACKEND=qt REALWIN_SCREENSHOT=${shot} REALWIN_SCREENSHOT_AT=question
              REALWIN_SCREENSHOT_DELAY=1000 "${PROGRAM}" "${INPUT}"
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${rc} before its first question")
endif()
if(NOT EXISTS "${shot}" OR NOT EXISTS "${shot}.windows")
  message(FATAL_ERROR "no screenshot or window list at the first question")
endif()
file(SIZE "${shot}" size)
if(size LESS 10000)
  message(FATAL_ERROR "the screenshot is too small to show the windows (${size} bytes)")
endif()
file(STRINGS "${shot}.windows" windows)
list(LENGTH windows count)
if(count LESS 2)
  message(FATAL_ERROR "a window and its question expected on the screen, found: ${windows}")
endif()
foreach(w IN LISTS windows)
  string(REPLACE "\t" ";" fields "${w}")
  list(LENGTH fields n)
  if(NOT n EQUAL 4)
    message(FATAL_ERROR "unreadable window line: ${w}")
  endif()
  list(GET fields 0 title)
  list(GET fields 1 shown)
  list(GET fields 2 frame)
  list(GET fields 3 shows)
  if(NOT shows STREQUAL "content")
    message(FATAL_ERROR "an empty window is on the screen: ${title}")
  endif()
  if(NOT title STREQUAL shown)
    message(FATAL_ERROR "the title \"${title}\" shows as \"${shown}\"")
  endif()
  string(REPLACE " " ";" xywh "${frame}")
  list(GET xywh 0 x)
  list(GET xywh 1 y)
  list(GET xywh 2 fw)
  list(GET xywh 3 fh)
  math(EXPR right "${x} + ${fw}")
  math(EXPR bottom "${y} + ${fh}")
  if(x LESS 0 OR y LESS 0 OR right GREATER 1600 OR bottom GREATER 1000)
    message(FATAL_ERROR "\"${title}\" leaves the screen: frame ${frame}")
  endif()
endforeach()
message(STATUS "at the first question: ${windows}")
