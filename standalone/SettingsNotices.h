#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace KelvarisLum
{
/** Tells the user that the settings cannot be kept: one line on standard error for each problem
    that differs from the one told before it, and the first time also a notice in the window.
    The same failure on every save after a change and at the quit is told once; a save that
    works in between makes the next failure news again. */
class SettingsNotices
{
public:
    /** The program's window: notices are shown while it is open, only lines once it is closed. */
    void showWhileOpen (juce::Component* window);

    /** The settings could not be written to the file, for this reason. */
    void cannotSave (const juce::File& file, const juce::String& reason);

    /** The settings file is one the program does not take and could not be set aside, for
        this reason: the program runs on defaults without settings. */
    void cannotSetAside (const juce::File& file, const juce::String& reason);

    /** The settings were written: the next problem is told even when it is the last one again. */
    void settingsWritten();

private:
    void tell (const juce::String& line, const juce::String& notice);

    juce::Component::SafePointer<juce::Component> window;
    juce::String lastLine;
    bool noticeShown = false;
};
} // namespace KelvarisLum
