# Configures the small outside project of tests/data/outside_project against this tree
# (add_subdirectory), builds its program and runs it:
#   cmake -DTREE=<source tree> -DWORK=<scratch folder> -P check_outside_project.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${TREE}/tests/data/outside_project -B ${WORK} -G Ninja
          -DCMAKE_BUILD_TYPE=Release -DTESS_SOURCE_DIR=${TREE}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the outside project did not configure (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target outside_user --parallel 4
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the outside project's program did not build (${rc})")
endif()
execute_process(COMMAND ${WORK}/outside_user OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "a =  5.4309\n")
  message(FATAL_ERROR "the outside project's program gave ${rc} and \"${out}\"")
endif()
