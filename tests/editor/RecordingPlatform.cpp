/*
 * Implements the recording desktop layer. Each editor request is appended to a public vector
 * instead of reaching the desktop, and answer and choose later call the stored callbacks the way a
 * closed dialog would. Trash moves are the one place a file really changes: while trashWorks is
 * set, the file goes under trashHome() through desktop_trash::moveToTrash.
 */
#include "RecordingPlatform.h"

#include "editor/platform/DesktopTrash.h"

#include <gtest/gtest.h>

juce::File trashHome()
{
    // Built from the home directory alone, so the trash the tests fill stays at a fixed place
    // under HOME.
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share/Trash");
}

juce::File trashFolder()
{
    return trashHome().getChildFile("files");
}

void RecordingPlatform::showAlert(const juce::String& title, const juce::String& message)
{
    alerts.push_back({title, message});
}

void RecordingPlatform::askOkCancel(const juce::String& title, const juce::String& message,
                                    std::function<void(bool)> answerFn)
{
    // Routed through askConfirm with "OK" as the button text, so both kinds of question land in
    // the same queue and answer() serves them alike.
    askConfirm(title, message, "OK", std::move(answerFn));
}

void RecordingPlatform::askConfirm(const juce::String& title, const juce::String& message,
                                   const juce::String& okText, std::function<void(bool)> answerFn,
                                   juce::Component* associated)
{
    questions.push_back({title, message, okText, std::move(answerFn), associated});
}

void RecordingPlatform::chooseFile(const juce::String& title, const juce::File& start,
                                   const juce::String& patterns, bool forSaving,
                                   std::function<void(const juce::File&)> chosen)
{
    requests.push_back({title, patterns, start, forSaving, std::move(chosen)});
}

bool RecordingPlatform::moveToTrash(const juce::File& file)
{
    // Checked first, so a test can make every move fail without touching the file system.
    if (!trashWorks) return false;
    if (!file.exists()) return true; // nothing left to move, as the desktop's trash answers
    // The desktop procedure decides success; only a completed move is recorded in trashed.
    if (!desktop_trash::moveToTrash(file, trashHome())) return false;
    trashed.push_back(file);
    return true;
}

void RecordingPlatform::answer(bool yes)
{
    ASSERT_FALSE(questions.empty()) << "no open question to answer";
    // The question is taken out of the queue before its callback runs, so a callback that asks a
    // new question appends it behind and the erase cannot remove the wrong entry.
    auto question = std::move(questions.front());
    questions.erase(questions.begin());
    // A question recorded without a callback is simply dropped.
    if (question.answer) question.answer(yes);
}

void RecordingPlatform::choose(const juce::File& file)
{
    ASSERT_FALSE(requests.empty()) << "no file request to answer";
    auto chosen = requests.back().chosen; // a copy: the answer may ask for another file
    if (chosen) chosen(file);
}

juce::StringArray RecordingPlatform::alertTitles() const
{
    juce::StringArray titles;
    for (const auto& a : alerts) titles.add(a.title);
    return titles;
}

juce::StringArray RecordingPlatform::alertMessages() const
{
    juce::StringArray messages;
    for (const auto& a : alerts) messages.add(a.message);
    return messages;
}
