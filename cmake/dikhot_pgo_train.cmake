# The training run of the indexing core's profile feedback (cmake -P): runs
# the instrumented console driver on the training jobs, one process, checks
# that every instrumented source left its counts and touches STAMP.
#
#   CONSOLE  the instrumented console driver
#   COUNTS   the count files the run must leave, '|'-separated
#   JOBS     the training jobs, '|'-separated
#   WORK     scratch folder of the run (made afresh)
#   STAMP    touched when the counts are in place
foreach(v CONSOLE COUNTS JOBS WORK STAMP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "dikhot_pgo_train: ${v} not set")
  endif()
endforeach()
string(REPLACE "|" ";" counts "${COUNTS}")
string(REPLACE "|" ";" jobs "${JOBS}")

# The counts of an earlier run would be added to (or clash with) this one's.
file(REMOVE ${counts})
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# One process: the search's workers are forked and leave without writing counts.
set(ENV{TESS_THREADS} 1)
foreach(job IN LISTS jobs)
  get_filename_component(name "${job}" NAME)
  file(COPY "${job}" DESTINATION "${WORK}")
  execute_process(COMMAND "${CONSOLE}" "${name}" WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dikhot_pgo_train: the training run of ${name} failed (${rc}): ${err}")
  endif()
endforeach()
foreach(f IN LISTS counts)
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "dikhot_pgo_train: the training run left no counts in ${f}")
  endif()
endforeach()
file(TOUCH "${STAMP}")
