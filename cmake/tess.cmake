# tess_add_tests(<dir> LIBS <targets...>)
#   One GoogleTest executable per <dir>/test_*.cpp, each registered with CTest
#   as one test.
#   Tests see TESS_DATA_DIR (the fixtures folder) as a compile definition and
#   run with their own scratch folder as working directory.
function(tess_add_tests dir)
  if(TESS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/test_*.cpp")
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    get_filename_component(tree ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(target "${tree}_${name}")
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE TESS_DATA_DIR="${TESS_DATA_DIR}")
    set(work "${CMAKE_CURRENT_BINARY_DIR}/work/${name}")
    file(MAKE_DIRECTORY ${work})
    # One CTest test per executable: the cases of one file run in order in
    # one process, so cases that write files in the scratch folder never
    # meet; the files run side by side.
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${work})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300)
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
