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

# gh_fuzzers(<name> [DEPS <target>...]): each fuzz/*.cpp of the folder as a libFuzzer program fuzz_<file name>,
# built only when GH_FUZZ is on (clang, see the root CMakeLists.txt).
function(gh_fuzzers name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(NOT GH_FUZZ)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(fuzz_${stem} ${src})
    target_compile_options(fuzz_${stem} PRIVATE ${GH_WARNINGS})
    target_link_libraries(fuzz_${stem} PRIVATE ${A_DEPS})
    target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()
