# kiva_library(NAME [SHARED] [DEPENDS target...])
# Builds one library from the sources of the calling folder and its subfolders, leaving out
# subfolders that define targets of their own. Includes are written from the project root
# ("foundation/String.h"), so every target exports the root as its include directory.
function(kiva_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE nested LIST_DIRECTORIES false CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file IN LISTS nested)
    get_filename_component(dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE ${KIVA_COVERAGE_OPTIONS})
  # See the top-level CMakeLists.txt: the tests spend their time in the libraries.
  if(KIVA_SANITIZE)
    target_compile_options(${name} PRIVATE -O1)
  endif()
  kiva_precompile_standard_headers(${name} "${sources}")
  kiva_unity(${name} "${sources}")
endfunction()

# Sources whose file-local names clash with a neighbour's, compiled by themselves in a unity build.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity-alone.txt KIVA_UNITY_ALONE REGEX "^[^#]")

# With KIVA_UNITY a library compiles in batches of its sources, which parse their headers once.
function(kiva_unity name sources)
  if(NOT KIVA_UNITY)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative IN_LIST KIVA_UNITY_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# In the sanitized builds, which CI compiles from scratch, a library of many files parses the
# standard headers once. Other builds go without, so that they still catch a missing include.
function(kiva_precompile_standard_headers name sources)
  list(LENGTH sources count)
  if(count LESS 8 OR NOT (KIVA_SANITIZE OR KIVA_TSAN))
    return()
  endif()
  set(headers algorithm cstdint cstring functional map memory mutex optional string string_view vector)
  list(TRANSFORM headers REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:<\\1>>")
  target_precompile_headers(${name} PRIVATE ${headers})
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>)
endfunction()

# kiva_test(NAME [SHARDS n] [LABELS label...] LIBS target... [THREADS suite...] [ALONE suite...])
# One test program per test folder, from every source in it, run by ctest as one process: every
# fixture restores the process-wide state it changes, so the cases pass in any order and the
# program starts once rather than once a case. A failing case is named in the program's output.
# Tests that start threads carry the label "threads": every test of a program labelled so, or the
# suites named after THREADS, which then run as a second process of their own. They alone are
# built and run in a ThreadSanitizer build (KIVA_TSAN), through the target threads_tests.
# SHARDS splits a long program's cases over n processes, so that ctest runs them side by side; a
# sweep program's processes (label "sweep") each run every case, and share each sweep's indexes.
# Under ThreadSanitizer a sweep runs a spread of its indexes: the sanitized build of the test
# command tries every index, and the threads start at every one alike.
# ALONE runs each suite named after it as a process of its own (NAME.SUITE), as it is run by hand:
# one whose cases must find the process as it starts, without what earlier cases left in it.
function(kiva_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS;LABELS;THREADS;ALONE" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(threaded_program FALSE)
  if("threads" IN_LIST ARG_LABELS)
    set(threaded_program TRUE)
  endif()
  if(NOT sources OR (KIVA_TSAN AND NOT threaded_program AND NOT ARG_THREADS))
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  kiva_test_program(${name})
  target_precompile_headers(${name} REUSE_FROM kiva_test_headers)
  if(KIVA_SANITIZE)
    target_link_libraries(${name} PRIVATE sanitizer_defaults)
  endif()
  set(environment "KIVA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(KIVA_TSAN AND "sweep" IN_LIST ARG_LABELS)
    list(APPEND environment "KIVA_SWEEP_SPREAD=1")
  endif()
  if(threaded_program OR ARG_THREADS)
    add_dependencies(threads_tests ${name})
  endif()
  if(ARG_ALONE AND ARG_THREADS)
    message(FATAL_ERROR "kiva_test(${name}): ALONE and THREADS do not go together")
  endif()
  if(ARG_ALONE)
    foreach(suite IN LISTS ARG_ALONE)
      kiva_add_tests(${name} 1 ".${suite}" "${suite}.*" "${environment}" "${ARG_LABELS}")
    endforeach()
    list(TRANSFORM ARG_ALONE APPEND ".*")
    list(JOIN ARG_ALONE ":" alone)
    kiva_add_tests(${name} ${ARG_SHARDS} "" "-${alone}" "${environment}" "${ARG_LABELS}")
    return()
  endif()
  if(NOT ARG_THREADS)
    kiva_add_tests(${name} ${ARG_SHARDS} "" "" "${environment}" "${ARG_LABELS}")
    return()
  endif()
  list(TRANSFORM ARG_THREADS APPEND ".*")
  list(JOIN ARG_THREADS ":" threaded)
  kiva_add_tests(${name} ${ARG_SHARDS} ".threads" "${threaded}" "${environment}" "threads;${ARG_LABELS}")
  if(NOT KIVA_TSAN)
    kiva_add_tests(${name} ${ARG_SHARDS} "" "-${threaded}" "${environment}" "${ARG_LABELS}")
  endif()
endfunction()

# What every test program is compiled with, so that they can share one precompiled header.
function(kiva_test_program name)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # A precompiled header without its time stamp, so that ccache can reuse what depends on it.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>)
endfunction()

# The test framework's headers take a third of a test file's compile time: parsed once for all
# test programs, in a program of no tests that compiles as they do.
function(kiva_test_headers)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/kiva_test_headers.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_executable(kiva_test_headers EXCLUDE_FROM_ALL ${source})
  kiva_test_program(kiva_test_headers)
  target_precompile_headers(kiva_test_headers PRIVATE <gmock/gmock.h> <gtest/gtest.h> <functional> <map>
                            <memory> <string> <vector>)
endfunction()

# kiva_add_tests(PROGRAM SHARDS SUFFIX FILTER ENVIRONMENT LABELS): the program's cases chosen by a
# test filter (all of them when it is empty) as ctest tests named PROGRAM SUFFIX that run them in one
# process, or in SHARDS processes that each take their share.
function(kiva_add_tests program shards suffix filter environment labels)
  set(filter_argument "")
  if(filter)
    set(filter_argument "--gtest_filter=${filter}")
  endif()
  if(shards EQUAL 1)
    kiva_add_program_test(${program}${suffix} ${program} "${filter_argument}" "${environment}" "${labels}")
    return()
  endif()
  set(total GTEST_TOTAL_SHARDS)
  set(index GTEST_SHARD_INDEX)
  if("sweep" IN_LIST labels)
    set(total KIVA_SWEEP_SHARDS)
    set(index KIVA_SWEEP_SHARD)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    kiva_add_program_test(${program}${suffix}.shard${shard} ${program} "${filter_argument}"
                          "${environment};${total}=${shards};${index}=${shard}" "${labels}")
  endforeach()
endfunction()

# A case that hangs fails its program after the timeout instead of holding the whole run; the longest
# program takes under two minutes under the sanitizers on two cores. The sweeps, the longest
# entries, start first where ctest has not yet timed a run (a fresh clone), so that the short
# programs fill the end rather than a sweep trailing alone.
function(kiva_add_program_test test program arguments environment labels)
  add_test(NAME ${test} COMMAND ${program} ${arguments} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" LABELS "${labels}" TIMEOUT 900)
  if("sweep" IN_LIST labels)
    set_tests_properties(${test} PROPERTIES COST 100)
  endif()
endfunction()
