# Project-wide compile settings and helpers for libraries, tests and benchmarks.

# No fused multiply-add contraction: a product and a sum round separately on every architecture,
# so the same scene, seed and input give bit-identical floats on x86-64 and arm64.
add_compile_options(-ffp-contract=off)

# Debug information: line tables only by default (backtraces, sanitizer reports and profilers
# name files and lines; a third of the compile time goes to full debug information).
# TARVEX_FULL_DEBUG_INFO=ON keeps full information for a debugger.
option(TARVEX_FULL_DEBUG_INFO "Full debug information (-g) in place of line tables (-g1)" OFF)
if(NOT TARVEX_FULL_DEBUG_INFO)
    foreach(lang C CXX)
        string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
               "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
        string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_DEBUG
               "${CMAKE_${lang}_FLAGS_DEBUG}")
    endforeach()
endif()

# Unity builds: each target's sources compiled in batches, so the headers every file includes are
# parsed once per batch instead of once per file (a clean build in about half the time; a changed
# file recompiles its batch). `make` turns them on; TARVEX_UNITY=OFF compiles file by file, which
# is quicker for small edits. Names in anonymous namespaces must then differ across a target's
# files, as they would in any one file.
option(TARVEX_UNITY "Compile each target's sources in batches" OFF)
set(TARVEX_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
if(TARVEX_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TARVEX_UNITY_BATCH_SIZE})
endif()

# Precompiled headers: the third-party and standard headers that nearly every file includes
# (the JSON library alone is most of what a component's file parses). They are compiled twice
# per build: once for the libraries (position-independent code) and once, with GoogleTest, for
# the test programs; every library and test reuses its kind's. TARVEX_PCH=OFF builds without,
# which also checks that every file includes what it uses.
option(TARVEX_PCH "Precompile the widely included third-party and standard headers" ON)
set(TARVEX_PCH_HEADERS
    <algorithm> <cmath> <functional> <map> <memory> <optional> <string> <string_view>
    <unordered_map> <vector> <nlohmann/json.hpp> <fmt/format.h> <glm/glm.hpp>
    <glm/gtc/quaternion.hpp>)
# A header's macros must be defined alike wherever its precompiled form is used: GLM's extensions
# for all, and the threading macro that SDL's flags add (glibc gives it no meaning of its own).
add_compile_definitions(GLM_ENABLE_EXPERIMENTAL _REENTRANT)

# tarvex_precompile(target KIND): target reuses the precompiled headers of KIND, `library` or
# `test`; the first use makes the target that holds them.
function(tarvex_precompile target kind)
    if(NOT TARVEX_PCH)
        return()
    endif()
    set(holder tarvex_pch_${kind})
    if(NOT TARGET ${holder})
        set(source ${PROJECT_BINARY_DIR}/pch/${holder}.cpp)
        if(NOT EXISTS ${source})
            file(WRITE ${source} "// Holds the precompiled headers that other targets reuse.\n")
        endif()
        if(kind STREQUAL "test")
            add_executable(${holder} ${source})
            target_link_libraries(${holder} PRIVATE nlohmann_json::nlohmann_json glm::glm fmt::fmt
                                                    GTest::gtest GTest::gmock)
            tarvex_test_optimisation(${holder})
            target_precompile_headers(${holder} PRIVATE ${TARVEX_PCH_HEADERS} <gtest/gtest.h>
                                      <gmock/gmock.h>)
            target_sources(${holder} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/PchMain.cpp)
        else()
            add_library(${holder} OBJECT ${source})
            target_link_libraries(${holder} PRIVATE nlohmann_json::nlohmann_json glm::glm fmt::fmt)
            tarvex_coverage(${holder})
            target_precompile_headers(${holder} PRIVATE ${TARVEX_PCH_HEADERS})
        endif()
        tarvex_warnings(${holder})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

function(tarvex_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                             -Wno-missing-field-initializers)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wshadow=local)
        # A class of one file that holds a type of that file's anonymous namespace is fine; GCC
        # warns of it when the file is not the compiled one, as in a unity batch.
        if(TARVEX_UNITY)
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wshadow-uncaptured-local)
    endif()
    if(TARVEX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Test programs' own code is compiled at -Og: their time goes into the libraries they call, which
# keep the build's optimisation, and -O2 spends two thirds of a test file's compile time on
# optimising checks that run once.
function(tarvex_test_optimisation target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
endfunction()

# tarvex_library(name SOURCES ... DEPS ...)
function(tarvex_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    tarvex_warnings(${name})
    tarvex_coverage(${name})
    tarvex_precompile(${name} library)
endfunction()

# tarvex_test(name SOURCES ... DEPS ...): a GoogleTest executable whose cases ctest runs one by one.
function(tarvex_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    tarvex_warnings(${name})
    tarvex_test_optimisation(${name})
    tarvex_precompile(${name} test)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                         PROPERTIES ENVIRONMENT "TARVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                         DISCOVERY_TIMEOUT 60)
endfunction()

# tarvex_benchmark(name SOURCES ... DEPS ...): a Google Benchmark executable, built with `make bench`.
function(tarvex_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(NOT TARVEX_BENCHMARKS)
        return()
    endif()
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    tarvex_warnings(${name})
    if(NOT TARGET benchmarks)
        add_custom_target(benchmarks)
    endif()
    add_dependencies(benchmarks ${name})
endfunction()
