# tess_add_test(<target> <source> <work> LIBS <targets...>)
#   One GoogleTest executable registered with CTest as one test, seeing
#   TESS_DATA_DIR (the fixtures folder) as a compile definition and running
#   in its own scratch folder work/<work> as working directory.
function(tess_add_test target src work_name)
  if(TESS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${target} ${src})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE TESS_DATA_DIR="${TESS_DATA_DIR}")
  set(work "${CMAKE_CURRENT_BINARY_DIR}/work/${work_name}")
  file(MAKE_DIRECTORY ${work})
  # One CTest test per executable: the cases of one file run in order in
  # one process, so cases that write files in the scratch folder never
  # meet; the files run side by side.
  add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${work})
  set_tests_properties(${target} PROPERTIES TIMEOUT 300)
endfunction()

# tess_add_tests(<dir> LIBS <targets...>)
#   One test (tess_add_test) per <dir>/test_*.cpp, named <tree>_<file>.
function(tess_add_tests dir)
  if(TESS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/test_*.cpp")
  get_filename_component(tree ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    tess_add_test("${tree}_${name}" ${src} ${name} LIBS ${T_LIBS})
  endforeach()
endfunction()

# tess_add_benchmarks(<dir> LIBS <targets...>)
#   One Google Benchmark executable per <dir>/bench_*.cpp (never run by CTest).
function(tess_add_benchmarks dir)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/bench_*.cpp")
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(${name} PRIVATE TESS_DATA_DIR="${TESS_DATA_DIR}")
  endforeach()
endfunction()

# tess_add_fuzzers(<dir> LIBS <targets...>)
#   One libFuzzer executable per <dir>/fuzz_*.cpp (fuzz build only), all
#   gathered under the target fuzz_all. Seeds for fuzz_<name> live in
#   tests/data/fuzz/<name>/.
function(tess_add_fuzzers dir)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/fuzz_*.cpp")
  add_custom_target(fuzz_all)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_all ${name})
  endforeach()
endfunction()

# tess_program_tests(<tree> <binary target> <macro>)
#   For the tests of a program tree (added by tess_add_tests): the library
#   tests' fixture helpers on the include path, and the program binary's path
#   as the compile definition <macro>, for the runs made as a process.
function(tess_program_tests tree binary macro)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp")
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    if(TARGET ${tree}_${name})
      target_include_directories(${tree}_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tesslib/tests)
      target_compile_definitions(${tree}_${name} PRIVATE ${macro}="$<TARGET_FILE:${binary}>")
      add_dependencies(${tree}_${name} ${binary})
    endif()
  endforeach()
endfunction()
