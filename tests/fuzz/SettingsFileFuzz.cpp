// libFuzzer: any bytes as the standalone program's settings file, read as the program reads it:
// the check before the framework opens it, the framework's settings reader, the check of what it
// read, then what the framework's holder and window take from it and the window placement.

#include "StateSeeds.h"
#include "standalone/SettingsCheck.h"
#include "standalone/SettingsOptions.h"
#include "standalone/WindowPlacement.h"

#include <cstdio>
#include <cstdlib>

namespace
{
juce::PropertiesFile::Options readOnlyOptions()
{
    auto options = KelvarisLum::makeStandaloneSettingsOptions();
    options.millisecondsBeforeSaving = -1;
    options.doNotSave = true;
    return options;
}

juce::File settingsFile()
{
    static const auto folder = []
    {
        auto f = juce::File::createTempFile ("kelvaris-settings-fuzz");
        f.createDirectory();
        return f;
    }();

    return folder.getChildFile ("Kelvaris-LUM.settings");
}

/** A settings file as the framework writes it, with every key the program keeps. */
juce::MemoryBlock frameworkWrittenSettings (const juce::MemoryBlock& state)
{
    const auto file = settingsFile();
    file.deleteFile();
    auto options = readOnlyOptions();
    options.doNotSave = false;

    {
        juce::PropertiesFile settings (file, options);
        settings.setValue ("filterState", state.toBase64Encoding());
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Built-in Audio");
        setup.setAttribute ("audioDeviceRate", 48000.0);
        setup.createNewChildElement ("MIDIINPUT")->setAttribute ("identifier", "hw:1,0,0");
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("windowX", 120);
        settings.setValue ("windowY", 40);
        settings.setValue ("shouldMuteInput", true);
        settings.setValue ("lastStateFile", "/home/someone/a.state");
        settings.save();
    }

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

KelvarisLumAudioProcessor& processor()
{
    static KelvarisLumAudioProcessor instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    std::vector<juce::MemoryBlock> seeds;

    for (const auto& state : KelvarisLumFuzz::savedStateBlocks())
        seeds.push_back (frameworkWrittenSettings (state));

    KelvarisLumFuzz::seedEmptyCorpus (*argc, *argv, seeds);
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = settingsFile();

    if (! file.replaceWithData (data, size) || ! KelvarisLum::setAsideDamagedSettingsFile (file))
        return 0;

    juce::PropertiesFile settings (file, readOnlyOptions());
    KelvarisLum::makeSettingsSafe (settings);

    // What the framework's holder and window read, in their way.
    settings.getXmlValue ("audioSetup");
    settings.getBoolValue ("shouldMuteInput");

    juce::MemoryBlock state;

    if (state.fromBase64Encoding (settings.getValue ("filterState")) && state.getSize() > 0)
        processor().setStateInformation (state.getData(), (int) state.getSize());

    constexpr int notStored = -100;
    const juce::Point<int> stored (settings.getIntValue ("windowX", notStored), settings.getIntValue ("windowY", notStored));

    if (std::abs ((juce::int64) stored.x) > KelvarisLum::windowCoordinateLimit || std::abs ((juce::int64) stored.y) > KelvarisLum::windowCoordinateLimit)
    {
        std::fprintf (stderr, "a stored window position beyond the limit: %d, %d\n", stored.x, stored.y);
        std::abort();
    }

    const KelvarisLum::DisplayArea display { { 0, 0, 1920, 1200 }, { 0, 0, 1920, 1160 } };
    KelvarisLum::placeWindow ({ { display }, { 1180, 740 }, { 900, 560 }, { 8, 64 }, stored, stored });
    return 0;
}
