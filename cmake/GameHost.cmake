# Helpers shared by every folder: one static library per folder, one GoogleTest binary per folder.

set(GH_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers)

# gh_library(<name> [DEPS <target>...])
# The library holds every .cpp/.c below the folder, sub-folders included, except those under tests/ and
# fuzz/ folders and those of a sub-folder with a CMakeLists.txt of its own (a library of its own).
function(gh_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${nested})
    get_filename_component(folder ${list_file} DIRECTORY)
    foreach(source ${sources})
      string(FIND ${source} "${folder}/" at)
      if(at EQUAL 0)
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${GH_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# gh_tests(<name> [DEPS <target>...]): tests/*.cpp of the folder as test_<name>, each case a CTest test
# labelled <name>.
function(gh_tests name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_compile_options(test_${name} PRIVATE ${GH_WARNINGS})
  target_link_libraries(test_${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE GH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                  GH_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name})
endfunction()

# gh_fuzzer(<target> <source> [DEPS <target>...]): one libFuzzer program, built only when GH_FUZZ is on (clang,
# see the root CMakeLists.txt). Its seed corpus is the folder fuzz/seeds/<target without "fuzz_"> beside the
# source (which may be absent); the program is part of the target "fuzzers" and listed, with its seeds, in
# <build>/fuzzers.txt for ./dev fuzz.
function(gh_fuzzer target source)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(NOT GH_FUZZ)
    return()
  endif()
  add_executable(${target} ${source})
  target_compile_options(${target} PRIVATE ${GH_WARNINGS})
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${target} PRIVATE GH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(fuzzers ${target})
  get_filename_component(dir ${source} DIRECTORY)
  string(REGEX REPLACE "^fuzz_" "" short ${target})
  set_property(GLOBAL APPEND PROPERTY GH_FUZZ_TARGETS "${target}\t${CMAKE_CURRENT_SOURCE_DIR}/${dir}/seeds/${short}")
endfunction()

# gh_fuzzers(<name> [DEPS <target>...]): each fuzz/*.cpp of the folder as the libFuzzer program
# fuzz_<file name> (gh_fuzzer).
function(gh_fuzzers name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    gh_fuzzer(fuzz_${stem} ${src} DEPS ${A_DEPS})
  endforeach()
endfunction()
