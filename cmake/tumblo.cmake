# Shared build helpers.

# Adds, in name order, every folder under DIR that has a CMakeLists.txt; a folder without one is
# searched further, a folder with one is left to add its own subfolders.
function(tumblo_add_subdirs dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    set(path ${dir}/${child})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${path})
      continue()
    endif()
    if(EXISTS ${CMAKE_SOURCE_DIR}/${path}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${path} ${CMAKE_BINARY_DIR}/${path})
    else()
      tumblo_add_subdirs(${path})
    endif()
  endforeach()
endfunction()

# Seeded code (generators, Rng, the arena simulation) must give equal results on every build.
function(tumblo_deterministic target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# A static library whose headers are included as "engine/..." or "src/..." from the repository root.
function(tumblo_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()

# A GoogleTest program registered with CTest; its tests run with a fresh user folder. SHARDS n
# registers it as n CTest entries ("<name>_<k>of<n>"), each running its share of the program's
# tests (GoogleTest sharding), so a long program runs in parallel and each share keeps within the
# time limit.
function(tumblo_test name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TUMBLO_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TUMBLO_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;TUMBLO_DATA_DIR=${CMAKE_SOURCE_DIR};TUMBLO_ASSET_DIR=${CMAKE_BINARY_DIR}")
  if(NOT T_SHARDS OR T_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(k RANGE ${last})
    math(EXPR shown "${k} + 1")
    set(test ${name}_${shown}of${T_SHARDS})
    add_test(NAME ${test} COMMAND ${name})
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${k}" TIMEOUT 600)
  endforeach()
endfunction()

# A Google Benchmark program.
function(tumblo_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark)
endfunction()

# Adds the sanitizer runtime's defaults (cmake/sanitizer_defaults.cpp) to every program defined in
# DIR and the folders below it.
function(tumblo_add_sanitizer_defaults dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    tumblo_add_sanitizer_defaults(${sub})
  endforeach()
endfunction()
