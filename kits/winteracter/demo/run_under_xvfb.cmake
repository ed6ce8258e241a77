# Runs the demo under a virtual display, then checks its screenshot at known pixels:
#   cmake -DXVFB_RUN=... -DDEMO=... -DSHOT=... -DCHECK=... -P run_under_xvfb.cmake
# Without XVFB_RUN the demo runs on Qt's offscreen platform.
file(REMOVE "${SHOT}")
if(XVFB_RUN)
  execute_process(
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
            env WINTERACTER_SCREENSHOT=${SHOT} WINTERACTER_SCREENSHOT_DELAY=700 ${DEMO}
    RESULT_VARIABLE rc TIMEOUT 50)
else()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen WINTERACTER_SCREENSHOT=${SHOT}
            WINTERACTER_SCREENSHOT_DELAY=300 ${DEMO}
    RESULT_VARIABLE rc TIMEOUT 50)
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
