# The changes this project makes to the framework, which otherwise is used where Debian
# installed it: two mends of the VST3 wrapper of JUCE 7.0.5 and one of its Linux windows
# (cmake/patches/ says why of each). The patches are applied at configure time, in the order
# listed, to one copy of the modules they change, juce_audio_plugin_client and juce_gui_basics,
# in the build tree; the plug-in's VST3 target compiles the wrapper from that copy, and every
# target that uses juce_gui_basics compiles that module from it. Every build configured from this
# tree does so: the Release build, the sanitizer builds and the Windows cross build.
#
# A patch that does not apply exactly (another framework version or revision, an edited patch,
# or patches listed in another order) stops the configuration with a message rather than
# building an unmended wrapper.

set(KELVARIS_FRAMEWORK_PATCH_VERSION 7.0.5)

# In the order they are applied: each is made against its module as the ones before leave it.
set(patches ${CMAKE_CURRENT_LIST_DIR}/patches/juce-${KELVARIS_FRAMEWORK_PATCH_VERSION})
set(KELVARIS_FRAMEWORK_PATCHES
    ${patches}-vst3-one-run-loop-entry-per-editor.patch
    ${patches}-vst3-param-values-changed-after-set-component-state.patch
    ${patches}-linux-vblank-timer-rests-while-nothing-to-draw.patch)
unset(patches)

# The modules the patches change, each copied whole.
set(KELVARIS_PATCHED_FRAMEWORK_MODULES juce_audio_plugin_client juce_gui_basics)

function(kelvaris_patch_framework)
    set(fail_hint "The patches were made for JUCE ${KELVARIS_FRAMEWORK_PATCH_VERSION}; check whether this framework still needs each of them and make it again from the framework's file.")

    if(NOT JUCE_VERSION VERSION_EQUAL KELVARIS_FRAMEWORK_PATCH_VERSION)
        message(FATAL_ERROR "Found JUCE ${JUCE_VERSION}. ${fail_hint}")
    endif()

    set(staging ${CMAKE_BINARY_DIR}/framework-patch/staging)
    set(patched_modules ${CMAKE_BINARY_DIR}/framework-patch/modules)

    find_program(KELVARIS_PATCH_PROGRAM patch)

    if(NOT KELVARIS_PATCH_PROGRAM)
        message(FATAL_ERROR "The program 'patch' is needed to mend the framework (Debian package patch).")
    endif()

    # A fresh copy every time, so that the result never depends on an earlier configuration.
    file(REMOVE_RECURSE ${staging})
    file(MAKE_DIRECTORY ${staging})
    set(originals)

    foreach(module IN LISTS KELVARIS_PATCHED_FRAMEWORK_MODULES)
        get_target_property(modules_dir ${module} INTERFACE_JUCE_MODULE_PATH)
        file(COPY ${modules_dir}/${module} DESTINATION ${staging})
        list(APPEND originals ${modules_dir}/${module})
    endforeach()

    # No fuzz and no offset: context that moved means a framework that differs from the one the
    # patch was made for.
    foreach(patch IN LISTS KELVARIS_FRAMEWORK_PATCHES)
        execute_process(
            COMMAND ${KELVARIS_PATCH_PROGRAM} -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                    --reject-file=- --input=${patch}
            WORKING_DIRECTORY ${staging}
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(NOT result EQUAL 0 OR output MATCHES "offset|fuzz|already applied")
            message(FATAL_ERROR "The framework patch ${patch} does not apply cleanly to the framework's modules in ${originals}:\n${output}\n${fail_hint}")
        endif()
    endforeach()

    # Into the copy that is compiled, writing only what changed, so that configuring again
    # rebuilds nothing.
    file(GLOB_RECURSE staged_files RELATIVE ${staging} LIST_DIRECTORIES FALSE ${staging}/*)

    foreach(file IN LISTS staged_files)
        get_filename_component(folder ${patched_modules}/${file} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(COPY_FILE ${staging}/${file} ${patched_modules}/${file} ONLY_IF_DIFFERENT)
    endforeach()

    # A changed patch or framework file configures again.
    list(TRANSFORM originals APPEND "/*" OUTPUT_VARIABLE original_patterns)
    file(GLOB_RECURSE original_files LIST_DIRECTORIES FALSE ${original_patterns})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${KELVARIS_FRAMEWORK_PATCHES} ${original_files})

    set(KELVARIS_PATCHED_MODULES_DIR ${patched_modules} PARENT_SCOPE)
endfunction()

# Points the sources of a framework target (a module, or a wrapper made from one) that lie in
# the framework's copy of a module at the patched copy instead.
function(kelvaris_use_patched_sources target module)
    get_target_property(modules_dir ${module} INTERFACE_JUCE_MODULE_PATH)

    get_target_property(sources ${target} INTERFACE_SOURCES)
    set(redirected ${sources})
    list(TRANSFORM redirected REPLACE "^${modules_dir}/${module}/" "${KELVARIS_PATCHED_MODULES_DIR}/${module}/")

    if(redirected STREQUAL sources)
        message(FATAL_ERROR "The framework's target ${target} has no sources in ${modules_dir}/${module}: the patched copy would not be used.")
    endif()

    set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${redirected}")
endfunction()

# Makes the plug-in's VST3 target (made by juce_add_plugin) compile the framework's VST3 wrapper
# from the patched copy. The wrapper includes its module's headers both by relative path and
# through the include path: both must find the copy, or its headers come in twice.
function(kelvaris_compile_patched_vst3_wrapper plugin_target)
    kelvaris_use_patched_sources(juce_audio_plugin_client_VST3 juce_audio_plugin_client)
    target_include_directories(${plugin_target} BEFORE PRIVATE ${KELVARIS_PATCHED_MODULES_DIR})
endfunction()

kelvaris_patch_framework()

# Every target that uses juce_gui_basics compiles it from the patched copy. Its one source
# includes the module's own files by relative path only, so the copy's are used throughout, and
# the headers the rest of the code includes (the same text) come from Debian's.
kelvaris_use_patched_sources(juce_gui_basics juce_gui_basics)
