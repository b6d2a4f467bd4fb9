#pragma once

// The editor tests' desktop layer: it records what the editor asks of the desktop (alerts,
// questions, file requests, trash moves, revealed folders, closed choosers) and lets the test
// answer. Installed while it lives. Message thread only, like the layer it stands for.

#include "editor/platform/Platform.h"

#include <functional>
#include <vector>

// HOME/.local/share/Trash, the desktop's trash that the editor tests' moves go into (whatever
// XDG_DATA_HOME says, so no test reaches a real user's trash), and its files/ folder, where a
// moved file lands.
juce::File trashHome();
juce::File trashFolder();

class RecordingPlatform final : public EditorPlatform
{
public:
    struct Alert
    {
        juce::String title, message;
    };
    struct Question
    {
        juce::String title, message, okText;
        std::function<void(bool)> answer;
        juce::Component* associated = nullptr; // the component the question is shown over
    };
    struct Request
    {
        juce::String title, patterns;
        juce::File start;
        bool forSaving = false;
        std::function<void(const juce::File&)> chosen;
    };

    RecordingPlatform() { installEditorPlatform(this); }
    ~RecordingPlatform() override { installEditorPlatform(nullptr); }
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    void showAlert(const juce::String& title, const juce::String& message) override;
    void askOkCancel(const juce::String& title, const juce::String& message,
                     std::function<void(bool)> answerFn) override;
    void askConfirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                    std::function<void(bool)> answerFn, juce::Component* associated = nullptr) override;
    void chooseFile(const juce::String& title, const juce::File& start, const juce::String& patterns,
                    bool forSaving, std::function<void(const juce::File&)> chosen) override;
    void closeChooser() override { ++chooserCloses; }
    bool moveToTrash(const juce::File& file) override;
    void revealFolder(const juce::File& folder) override { revealed.push_back(folder); }

    // Answers the oldest open question (true: OK) and forgets it.
    void answer(bool yes);
    // Answers the newest file request with `file` (juce::File() for Cancel); the request stays
    // recorded, so a test may answer a stale one again.
    void choose(const juce::File& file);

    juce::StringArray alertTitles() const;
    juce::StringArray alertMessages() const;

    std::vector<Alert> alerts;
    std::vector<Question> questions; // open ones, oldest first
    std::vector<Request> requests;   // every one made, oldest first
    std::vector<juce::File> trashed; // where each file moved into the trash was
    std::vector<juce::File> revealed;
    int chooserCloses = 0;
    // true: the desktop's own procedure moves the file into trashHome(), record and all;
    // false: every move to the trash fails and leaves the file.
    bool trashWorks = true;
};
