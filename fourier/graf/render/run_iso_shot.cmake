# The isosurface of silicon on the screen: fourier makes si.bin from the example job in a
# staging folder, then the picture is taken as run_under_xvfb.cmake takes it:
#   cmake -DFOURIER=... -DEXAMPLES=<top>/examples -DSTAGE=... [-DXVFB_RUN=...] -DDEMO=...
#         -DWORK=... -DSHOT=... -DCHECK=... -P run_iso_shot.cmake
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY "${EXAMPLES}/fourier/si.inp" "${EXAMPLES}/fourier/si.fou" DESTINATION "${STAGE}")
execute_process(COMMAND ${FOURIER} si WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc OUTPUT_QUIET TIMEOUT 50)
if(NOT rc EQUAL 0 OR NOT EXISTS "${STAGE}/si.bin")
  message(FATAL_ERROR "fourier did not write si.bin (${rc})")
endif()
set(JOB "${STAGE}/si.bin")
set(EXTRA "${EXAMPLES}/gmapsyn/si.enl")
include("${CMAKE_CURRENT_LIST_DIR}/../../../kits/winteracter/demo/run_under_xvfb.cmake")
