# AddressSanitizer and UBSan for the whole build (TARVEX_SANITIZE), and the coverage that libFuzzer
# needs on top of them (TARVEX_FUZZ). Any undefined behaviour stops the program, so a test or a
# fuzz run fails on it rather than printing and going on.
if(TARVEX_SANITIZE OR TARVEX_FUZZ)
    set(TARVEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                               -fno-omit-frame-pointer)
    add_compile_options(${TARVEX_SANITIZER_FLAGS})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # The instrumentation makes GCC guess at uninitialised members inside the standard
        # library's own types; those guesses are not findings (the sanitizers check for real).
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    add_link_options(-fsanitize=address,undefined)
endif()
if(TARVEX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TARVEX_FUZZ needs clang (make fuzz sets it)")
    endif()
endif()

# The sanitized build optimises at -O1, as the sanitizers' own guidance has it: reports stay
# exact, and it compiles in three quarters of the time.
if(TARVEX_SANITIZE OR TARVEX_FUZZ)
    foreach(lang C CXX)
        string(REGEX REPLACE "-O[23]" "-O1" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
               "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    endforeach()
endif()

# tarvex_coverage(target): libFuzzer's coverage for the code that fuzz targets run (the libraries
# and the targets themselves; the test programs go without it, which halves their compile time).
function(tarvex_coverage target)
    if(TARVEX_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()
