// libFuzzer: any bytes as the standalone program's settings file, through a whole session as the
// program has it: the check that sets a refused file aside (its bytes kept), the framework's
// settings reader, what the framework's holder and window take from the settings, the window
// placement, the save at the quit, and the next start from what was saved, which must set
// nothing aside and give back every value saved.
//
// Files near the size limit run once at every start, outside the corpus: one takes some 20
// seconds here (the framework's writer and readers go a byte at a time, under the sanitizer and
// the coverage counters), and mutated in the corpus it would take the run's time.

#include "StateSeeds.h"
#include "standalone/SettingsCheck.h"
#include "standalone/SettingsFileText.h"
#include "standalone/SettingsOptions.h"
#include "standalone/SettingsWriter.h"
#include "standalone/WindowPlacement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    std::abort();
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
juce::MemoryBlock frameworkWrittenSettings (const juce::MemoryBlock& state, const juce::String& lastStateFile)
{
    const auto file = settingsFile();
    file.deleteFile();
    auto options = KelvarisLum::makeStandaloneSettingsOptions();
    options.millisecondsBeforeSaving = -1;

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
        settings.setValue ("lastStateFile", lastStateFile);
        settings.save();
    }

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** A state near the largest block: a parameter's element carrying a long attribute, which the
    processor keeps and saves again. The settings file it is saved in lies near its own limit. */
juce::MemoryBlock stateNearTheLargestBlock()
{
    const auto padding = KelvarisLum::maxStateBlockBytes - 4096;
    const auto text = "<PARAMETERS><PARAM id=\"mix\" value=\"0.5\" pad=\"" + juce::String::repeatedString ("x", (int) padding)
                      + "\"/></PARAMETERS>";

    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

KelvarisLumAudioProcessor& processor()
{
    static KelvarisLumAudioProcessor instance;
    return instance;
}

const juce::StringArray& parameterIds()
{
    static const auto ids = KelvarisLum::parameterIdsOf (processor());
    return ids;
}

// Each session starts on a new effect's state, whatever the session before left.
const juce::MemoryBlock& newEffectState()
{
    static const auto state = []
    {
        juce::MemoryBlock block;
        KelvarisLumAudioProcessor fresh;
        fresh.getStateInformation (block);
        return block;
    }();

    return state;
}

/** The value as the framework's reader gives it back from the file its writer made. */
juce::String asReadBack (const juce::String& value)
{
    if (! KelvarisLum::isStoredAsElements (value))
        return value;

    const auto parsed = juce::parseXML (value);
    return parsed != nullptr ? parsed->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : value;
}

// An empty input too is a file (the framework's replaceWithData would delete it).
bool writeFile (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    if (! file.deleteFile())
        return false;

    juce::FileOutputStream out (file);
    return out.openedOk() && out.write (data, size) && (out.flush(), out.getStatus().wasOk());
}

bool sameBytes (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && bytes.getSize() == size && (size == 0 || std::memcmp (bytes.getData(), data, size) == 0);
}

void runSession (const std::uint8_t* data, std::size_t size)
{
    const auto file = settingsFile();
    const auto aside = KelvarisLum::setAsideFileFor (file);
    aside.deleteFile();

    if (! writeFile (file, data, size))
        return;

    processor().setStateInformation (newEffectState().getData(), (int) newEffectState().getSize());

    if (KelvarisLum::setAsideRefusedSettingsFile (file, parameterIds()).failed())
        fail ("a refused settings file could not be set aside in a folder of the fuzzer's own");

    if (! file.exists() && ! sameBytes (aside, data, size))
        fail ("the settings file set aside is not the file that was there");

    juce::PropertiesFile settings (file, KelvarisLum::makeProgramSettingsOptions());
    KelvarisLum::limitStoredNumbers (settings);

    // What the framework's holder and window read, in their way.
    settings.getXmlValue ("audioSetup");
    settings.getBoolValue ("shouldMuteInput");

    juce::MemoryBlock state;

    if (state.fromBase64Encoding (settings.getValue ("filterState")) && state.getSize() > 0)
        processor().setStateInformation (state.getData(), (int) state.getSize());

    constexpr int notStored = -100;
    const juce::Point<int> stored (settings.getIntValue ("windowX", notStored), settings.getIntValue ("windowY", notStored));

    if (std::abs ((juce::int64) stored.x) > KelvarisLum::windowCoordinateLimit || std::abs ((juce::int64) stored.y) > KelvarisLum::windowCoordinateLimit)
        fail ("a stored window position beyond the limit");

    const KelvarisLum::DisplayArea display { { 0, 0, 1920, 1200 }, { 0, 0, 1920, 1160 } };
    const auto placed = KelvarisLum::placeWindow ({ { display }, { 1180, 740 }, { 900, 560 }, { 8, 64 }, stored, stored });

    // The quit: the effect's state, the window's position, then the file.
    juce::MemoryBlock saved;
    processor().getStateInformation (saved);
    settings.setValue ("filterState", saved.toBase64Encoding());
    settings.setValue ("windowX", placed.windowBounds.getX());
    settings.setValue ("windowY", placed.windowBounds.getY());

    if (KelvarisLum::saveSettings (settings, parameterIds()).failed())
        fail ("the settings could not be saved in a folder of the fuzzer's own");

    // The next start.
    if (! KelvarisLum::acceptsSettingsFile (file, parameterIds()))
        fail ("the next start sets aside the settings the program saved");

    juce::PropertiesFile again (file, KelvarisLum::makeProgramSettingsOptions());
    const auto& savedValues = settings.getAllProperties();

    if (again.getAllProperties().size() != savedValues.size())
        fail ("the next start reads another number of values than were saved");

    for (int i = 0; i < savedValues.size(); ++i)
        if (again.getValue (savedValues.getAllKeys()[i]) != asReadBack (savedValues.getAllValues()[i]))
            fail ("the next start reads a saved value differently");

    if (savedValues.getValue ("filterState", {}) != saved.toBase64Encoding())
        fail ("the effect's state was not saved");
}

void runSession (const juce::MemoryBlock& bytes)
{
    runSession (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // At the limit: a state block near the largest the program takes, saved as the framework
    // does, with white space after it up to the largest file; then one byte more.
    const auto path = juce::String::fromUTF8 ("/home/someone/\xc3\xa9t\xc3\xa9.state");
    auto largest = frameworkWrittenSettings (stateNearTheLargestBlock(), path);
    const auto written = largest.getSize();
    largest.setSize (KelvarisLum::maxSettingsFileBytes);
    std::memset (static_cast<char*> (largest.getData()) + written, ' ', largest.getSize() - written);
    runSession (largest);
    largest.append (" ", 1);
    runSession (largest);

    KelvarisLumFuzz::seedEmptyCorpus (*argc, *argv, [&path]
    {
        std::vector<juce::MemoryBlock> seeds;

        for (const auto& state : KelvarisLumFuzz::savedStateBlocks())
            seeds.push_back (frameworkWrittenSettings (state, path));

        return seeds;
    });

    parameterIds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    runSession (data, size);
    return 0;
}
