# Runs fourier on the silicon job in a fresh folder, checks the sections of its map drawn
# offscreen, then starts gmapsyn on the map and checks the picture of its window:
#   cmake -DFOURIER=... -DGMAPSYN=... -DCHECK=... -DJOB=<folder with si.inp, si.fou>
#         -DFIXTURE=... -DWORK=... -P section_check.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${JOB}/si.inp" "${JOB}/si.fou" DESTINATION "${WORK}")
execute_process(COMMAND ${FOURIER} si WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_QUIET TIMEOUT 50)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/si.bin")
  message(FATAL_ERROR "fourier did not write si.bin (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${CHECK} si.bin ${FIXTURE} ${WORK}
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc TIMEOUT 100)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the sections drawn offscreen fail their band check (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen WINTERACTER_SCREENSHOT=${WORK}/si.png
                        WINTERACTER_SCREENSHOT_DELAY=300 ${GMAPSYN} si.bin
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/si.png")
  message(FATAL_ERROR "gmapsyn took no picture of its window (${rc})")
endif()
execute_process(COMMAND ${CHECK} si.bin ${FIXTURE} --picture ${WORK}/si.png WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE rc TIMEOUT 50)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gmapsyn's first picture of silicon fails its band check (${rc})")
endif()
