# Runs the demo under a virtual display and checks that the Qt backend grabbed the screen:
#   cmake -DXVFB_RUN=... -DDEMO=... -DSHOT=... -P run_under_xvfb.cmake
file(REMOVE "${SHOT}")
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
          env REALWIN_SCREENSHOT=${SHOT} REALWIN_SCREENSHOT_DELAY=700 ${DEMO} --plot
  RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the demo ended with ${rc}")
endif()
if(NOT EXISTS "${SHOT}")
  message(FATAL_ERROR "no screenshot was written")
endif()
file(SIZE "${SHOT}" size)
if(size LESS 10000)
  message(FATAL_ERROR "the screenshot is too small to show the window (${size} bytes)")
endif()
