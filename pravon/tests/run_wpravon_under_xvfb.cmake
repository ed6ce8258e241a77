# Runs wpravon on a copy of the bundled corundum job under a virtual display:
# the Qt backend opens the real windows, the run ends at the continue dialog,
# and the kit grabs the screen to a PNG. The program waits for an answer there,
# so it is ended after the grab.
#   cmake -DXVFB_RUN=... -DWPRAVON=... -DEXAMPLE=... -DWORK=... -DSHOT=... -P run_wpravon_under_xvfb.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE}/corundum.pcr" "${EXAMPLE}/corundum.dat" DESTINATION "${WORK}")
file(REMOVE "${SHOT}")
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
          env REALWIN_SCREENSHOT=${SHOT} REALWIN_SCREENSHOT_AT=question REALWIN_SCREENSHOT_DELAY=1500 ${WPRAVON} corundum
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc TIMEOUT 12)
if(NOT EXISTS "${SHOT}")
  message(FATAL_ERROR "no screenshot was written (wpravon ended with ${rc})")
endif()
file(SIZE "${SHOT}" size)
if(size LESS 10000)
  message(FATAL_ERROR "the screenshot is too small to show the windows (${size} bytes)")
endif()
# The job refines, and its final chi2 lets the refined state replace the
# control file.
file(READ "${EXAMPLE}/corundum.pcr" before)
file(READ "${WORK}/corundum.pcr" after)
if(before STREQUAL after)
  message(FATAL_ERROR "the run did not write the refined state back into corundum.pcr")
endif()
