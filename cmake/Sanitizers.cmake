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

# Libraries loaded at run time and unloaded again before LeakSanitizer looks: what they keep
# until the process ends would show as leaks from unnamed code. The framework loads the X11
# client libraries for its windows; the standalone program's audio device opens ALSA's default
# device, whose JACK plug-in loads the JACK client library (which keeps its client objects when
# no JACK server runs). The test executables keep these loaded for the whole run, behind the
# sanitizer's runtime, which must come first; their data then stays reachable.
set(KELVARIS_SANITIZED_TEST_ENVIRONMENT "")

if(KELVARIS_SANITIZE MATCHES "address")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(preloaded ${asan_runtime})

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
