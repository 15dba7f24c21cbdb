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
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
