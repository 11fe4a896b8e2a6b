# Sanitizer builds (scripts/sanitize.sh): KELVARIS_SANITIZE names the sanitizers, as the
# compiler's -fsanitize= takes them ("address,undefined" or "thread"), and the flags go to every
# target of this build, the framework's units and the test executables among them.
set(KELVARIS_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread (empty: none)")

if(KELVARIS_SANITIZE)
    add_compile_options(-fsanitize=${KELVARIS_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KELVARIS_SANITIZE})

    # Undefined behaviour stops a test where it happens, except in the one framework unit below.
    if(KELVARIS_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

# The libFuzzer targets (tests/fuzz), built by clang into its AddressSanitizer build, which runs
# the sanitizer tests as well: the units the targets exercise get the fuzzer's coverage counters
# (tests/fuzz/coverage.txt.in), the rest of the build stays as it was.
option(KELVARIS_FUZZ "Build the libFuzzer targets (clang, with KELVARIS_SANITIZE=address,undefined)" OFF)

if(KELVARIS_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT KELVARIS_SANITIZE MATCHES "address")
        message(FATAL_ERROR "KELVARIS_FUZZ needs clang and KELVARIS_SANITIZE=address,undefined")
    endif()

    configure_file(${PROJECT_SOURCE_DIR}/tests/fuzz/coverage.txt.in ${PROJECT_BINARY_DIR}/fuzz-coverage.txt @ONLY)
    add_compile_options(-fsanitize=fuzzer-no-link -fsanitize-coverage-allowlist=${PROJECT_BINARY_DIR}/fuzz-coverage.txt)
endif()

# GCC links the sanitizer runtime as a shared library into every program and plug-in module;
# clang links it into each program alone, and a module takes it from the program that loads it.
set(KELVARIS_RUNTIME_IN_PROGRAM FALSE)

if(KELVARIS_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(KELVARIS_RUNTIME_IN_PROGRAM TRUE)
endif()

# Libraries loaded at run time and unloaded again before LeakSanitizer looks: what they keep
# until the process ends would show as leaks from unnamed code. The framework loads the X11
# client libraries for its windows; the standalone program's audio device opens ALSA's default
# device, whose JACK plug-in loads the JACK client library (which keeps its client objects when
# no JACK server runs). The test executables keep these loaded for the whole run, behind the
# sanitizer's runtime, which must come first (GCC's shared one is preloaded before them); their
# data then stays reachable.
set(KELVARIS_SANITIZED_TEST_ENVIRONMENT "")

if(KELVARIS_SANITIZE MATCHES "address")
    set(preloaded "")

    if(NOT KELVARIS_RUNTIME_IN_PROGRAM)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                        OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(preloaded ${asan_runtime})
    endif()

    foreach(library libX11.so.6 libxcb.so.1 libXcursor.so.1 libjack.so.0)
        find_library(kelvaris_preload_${library} NAMES ${library})

        if(kelvaris_preload_${library})
            list(APPEND preloaded ${library})
        endif()
    endforeach()

    list(JOIN preloaded ":" preload_list)
    set(KELVARIS_SANITIZED_TEST_ENVIRONMENT "LD_PRELOAD=${preload_list}")
endif()

# The framework's GIF loader (in its graphics unit, reached through the drag cursor) indexes
# before the start of an array of its own: that unit reports and carries on, and the report is
# suppressed by name (tests/sanitizers/suppressions.txt). Called once every target exists.
function(kelvaris_let_framework_graphics_recover)
    if(NOT KELVARIS_SANITIZE MATCHES "undefined")
        return()
    endif()

    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            set_source_files_properties(${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
                TARGET_DIRECTORY ${target}
                PROPERTIES COMPILE_OPTIONS -fsanitize-recover=bounds)
        endif()
    endforeach()
endfunction()

# The plug-in modules of a clang sanitizer build take the sanitizer's runtime from the program
# that loads them: their links (the framework's and ours ask for no undefined symbols) let its
# symbols stay undefined. Called once every target exists.
function(kelvaris_let_modules_take_the_sanitizer_runtime)
    if(NOT KELVARIS_RUNTIME_IN_PROGRAM)
        return()
    endif()

    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            target_link_options(${target} PRIVATE "LINKER:-z,undefs")
        endif()
    endforeach()
endfunction()
