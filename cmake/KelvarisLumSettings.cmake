# Every framework setting and warning flag in one place; every target links it.
add_library(kelvaris_settings INTERFACE)

target_compile_definitions(kelvaris_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # The class ids must be the ones derived from the manufacturer and plug-in codes.
    JUCE_VST3_CAN_REPLACE_VST2=0
    # Hosts identify parameters by their string ids, never by their position.
    JUCE_FORCE_USE_LEGACY_PARAM_IDS=0
    # Hosts see the 17 parameters and the wrapper's bypass, not 2080 MIDI-controller
    # stand-ins: the effect reads only note-ons, which arrive as events.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(kelvaris_settings INTERFACE -Wall -Wextra -Wno-unused-parameter)
endif()

# Programs that load the built VST3 bundle through the framework's own VST3 hosting (the host
# tests, the plug-in benchmark): the hosting without the formats and devices they never use.
add_library(kelvaris_vst3_hosting INTERFACE)
target_compile_definitions(kelvaris_vst3_hosting INTERFACE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    # Nothing there reads audio files or opens devices.
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_FLAC=0
    JUCE_ALSA=0
    JUCE_JACK=0
    KELVARIS_VST3_BUNDLE="$<TARGET_FILE_DIR:KelvarisLum_VST3>/../..")

# Debian's JUCE leaves the compression and image codecs out of its modules: use the system's.
if(NOT KELVARIS_SYSTEM_LIBS_FOUND)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    set(KELVARIS_SYSTEM_LIBS_FOUND TRUE)
endif()

add_library(kelvaris_system_codecs INTERFACE)
target_link_libraries(kelvaris_system_codecs INTERFACE ZLIB::ZLIB PNG::PNG JPEG::JPEG)

if(WIN32)
    # Nothing in the product reads or writes audio files: the Windows build leaves the FLAC and
    # Ogg Vorbis formats out rather than cross-building their libraries.
    target_compile_definitions(kelvaris_settings INTERFACE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
else()
    # The framework's audio file formats (pulled in through juce_dsp and the standalone
    # wrapper) use the system's FLAC and Ogg Vorbis.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(kelvaris_audio_codecs REQUIRED IMPORTED_TARGET GLOBAL flac vorbisenc vorbisfile vorbis ogg)
    target_link_libraries(kelvaris_system_codecs INTERFACE PkgConfig::kelvaris_audio_codecs)
endif()

# Product code is built hidden so that two formats of this effect can share one host process.
function(kelvaris_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
endfunction()
