#pragma once

// What the editor asks of the desktop that a headless test cannot drive: alerts, an OK/Cancel
// question, the file chooser, moving a file to the trash and revealing a folder. The real layer
// calls JUCE; a test installs its own and answers at once. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EditorPlatform
{
public:
    virtual ~EditorPlatform() = default;

    virtual void showAlert(const juce::String& title, const juce::String& message) = 0;
    // `answer` gets true for OK, false for Cancel or a dismissed window.
    virtual void askOkCancel(const juce::String& title, const juce::String& message,
                             std::function<void(bool)> answer) = 0;
    // The same question with its own caption on the first button ("Delete"), shown over
    // `associated` (the panel; may be null); a layer that does not draw buttons may leave it to
    // askOkCancel.
    virtual void askConfirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                            std::function<void(bool)> answer, juce::Component* associated = nullptr)
    {
        juce::ignoreUnused(okText, associated);
        askOkCancel(title, message, std::move(answer));
    }
    // `chosen` gets the picked file, or juce::File() when the user cancelled.
    virtual void chooseFile(const juce::String& title, const juce::File& start, const juce::String& patterns,
                            bool forSaving, std::function<void(const juce::File&)> chosen) = 0;
    // Closes an open file chooser (its caller hears a cancel). Called when the last panel goes, so
    // no chooser window outlives every editor or the plug-in's code.
    virtual void closeChooser() {}
    virtual bool moveToTrash(const juce::File& file) = 0;
    virtual void revealFolder(const juce::File& folder) = 0;
};

// The title of every alert the editor shows.
inline constexpr const char* kAlertTitle = "Ay Tumbo";

// The installed layer, or the real one when none is installed.
EditorPlatform& editorPlatform();
// Installs a layer (not owned) for tests; nullptr goes back to the real one.
void installEditorPlatform(EditorPlatform* platform);
