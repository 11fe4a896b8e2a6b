/*
 * Reports settings that cannot be kept, on standard error and at most once in an asynchronous
 * alert box. cannotSave and cannotSetAside each build a console line and a longer notice and pass
 * both to tell. tell prints the line only when it differs from the last one printed, and shows the
 * box only while a window is registered. settingsWritten forgets the last line, so the next
 * failure prints again.
 */
#include "SettingsNotices.h"

#include "ConsoleAttachment.h"

#include <iostream>

namespace KelvarisLum
{
void SettingsNotices::showWhileOpen (juce::Component* newWindow)
{
    // A SafePointer turns null when its component is deleted, so once the window is gone tell
    // prints lines only.
    window = newWindow;
}

void SettingsNotices::cannotSave (const juce::File& file, const juce::String& reason)
{
    const auto path = file.getFullPathName();

    tell ("Kelvaris-LUM: the settings cannot be saved to " + path + ": " + reason,
          "The settings cannot be saved to\n" + path + "\n(" + reason
              + ").\n\nThe program tries again after the next change and when it ends; until a save works, "
                "changed settings and the effect's state would be lost.");
}

void SettingsNotices::cannotSetAside (const juce::File& file, const juce::String& reason)
{
    const auto path = file.getFullPathName();

    tell ("Kelvaris-LUM: the settings file " + path + " holds settings the program cannot take and cannot be set aside ("
              + reason + "); the program starts from defaults and saves no settings, leaving the file as it is",
          "The settings file\n" + path + "\nholds settings the program cannot take, and it cannot be set aside ("
              + reason + ").\n\nThe program starts from defaults and saves no settings, leaving the file as it is.");
}

void SettingsNotices::settingsWritten()
{
    lastLine.clear();
}

void SettingsNotices::tell (const juce::String& line, const juce::String& notice)
{
    // The whole line is compared, path and reason included, so a new reason for the same file is
    // printed.
    if (line != lastLine)
    {
        attachToParentConsole();
        std::cerr << line.toStdString() << std::endl;
        lastLine = line;
    }

    // noticeShown is set only here and never cleared, so each object shows at most one box, even
    // after a save in between works.
    if (noticeShown || window == nullptr)
        return;

    // Centred on the screen, not over the window: the quit may delete the window under it.
    noticeShown = true;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Kelvaris-LUM", notice);
}
} // namespace KelvarisLum
