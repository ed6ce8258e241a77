# Runs the demo under a virtual display, then checks its screenshot at known pixels:
#   cmake -DXVFB_RUN=... -DDEMO=... -DSHOT=... -DCHECK=... -P run_under_xvfb.cmake
# Without XVFB_RUN the demo runs on Qt's offscreen platform.  Any program of the kit runs
# the same way: -DJOB=<file> copies that file into a fresh folder -DWORK=<folder>, where the
# program runs with the file's name as its argument; -DEXTRA=<file> is copied beside it.
file(REMOVE "${SHOT}")
set(args "")
set(folder "${CMAKE_CURRENT_BINARY_DIR}")
if(JOB)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  file(COPY "${JOB}" DESTINATION "${WORK}")
  if(EXTRA)
    file(COPY "${EXTRA}" DESTINATION "${WORK}")
  endif()
  get_filename_component(args "${JOB}" NAME)
  set(folder "${WORK}")
endif()
if(XVFB_RUN)
  execute_process(
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
            env WINTERACTER_SCREENSHOT=${SHOT} WINTERACTER_SCREENSHOT_DELAY=700 ${DEMO} ${args}
    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE rc TIMEOUT 50)
else()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen WINTERACTER_SCREENSHOT=${SHOT}
            WINTERACTER_SCREENSHOT_DELAY=300 ${DEMO} ${args}
    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE rc TIMEOUT 50)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the demo ended with ${rc}")
endif()
if(NOT EXISTS "${SHOT}")
  message(FATAL_ERROR "no screenshot was written")
endif()
execute_process(COMMAND ${CHECK} ${SHOT} RESULT_VARIABLE check_rc)
if(NOT check_rc EQUAL 0)
  message(FATAL_ERROR "the screenshot fails the pixel check")
endif()
