/*
 * Writes the filtered settings text into a temporary file beside the settings file. It then either
 * moves that file over the settings file or lets it be deleted, and returns a Result that names
 * the reason for any failure. Both public functions hold the settings' lock while they take the
 * values and write, so no change can land between the two.
 */
#include "SettingsWriter.h"

#include "SettingsCheck.h"

namespace KelvarisLum
{
namespace
{
enum class Finish
{
    replaceTheFile,
    removeTheWrittenFile
};

juce::Result writeBeside (const juce::File& file, const juce::MemoryBlock& text, Finish finish)
{
    // A default File has no path, so there is no folder to make or write into.
    if (file == juce::File())
        return juce::Result::fail ("there is no folder for it");

    // The framework's file replacement would remove an empty folder in its place.
    if (file.isDirectory())
        return juce::Result::fail ("a folder is in its place");

    // This is checked before the folder is created, so the reason names the file standing where
    // the folder should be.
    if (file.getParentDirectory().existsAsFile())
        return juce::Result::fail ("a file is in the place of its folder");

    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return juce::Result::fail ("its folder cannot be made (" + folder.getErrorMessage() + ")");

    // TemporaryFile deletes its file when destroyed if the file still exists. That cleans up after
    // a check that only tests the write, and after every early return.
    const juce::TemporaryFile written (file);

    {
        // The stream sits in its own scope so it is closed before the file is moved.
        juce::FileOutputStream out (written.getFile());

        if (! out.openedOk())
            return out.getStatus();

        out.write (text.getData(), text.getSize());
        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (finish == Finish::removeTheWrittenFile)
        return juce::Result::ok();

    if (! written.getFile().replaceFileIn (file))
        return juce::Result::fail (file.isDirectory() ? "a folder is in its place" : "the written file cannot replace it");

    return juce::Result::ok();
}
} // namespace

juce::Result saveSettings (juce::PropertiesFile& settings, const juce::StringArray& parameterIds)
{
    const juce::ScopedLock lock (settings.getLock());
    const auto result = writeBeside (settings.getFile(), keepOnlyAcceptedValues (settings, parameterIds), Finish::replaceTheFile);

    // Only a completed write clears the flag, so after a failure saveIfNeeded still sees unsaved
    // settings and writes again on the next change or at the quit.
    if (result.wasOk())
        settings.setNeedsToBeSaved (false);

    return result;
}

juce::Result checkSettingsCanBeWritten (juce::PropertiesFile& settings, const juce::StringArray& parameterIds)
{
    const juce::ScopedLock lock (settings.getLock());
    return writeBeside (settings.getFile(), keepOnlyAcceptedValues (settings, parameterIds), Finish::removeTheWrittenFile);
}
} // namespace KelvarisLum
