#include "editor/platform/Platform.h"

#include "editor/platform/DesktopTrash.h"

#include <memory>

namespace
{

class DesktopPlatform final : public EditorPlatform
{
public:
    void showAlert(const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withIconType(juce::MessageBoxIconType::WarningIcon)
                                         .withTitle(title)
                                         .withMessage(message)
                                         .withButton("OK"),
                                     nullptr);
    }

    void askOkCancel(const juce::String& title, const juce::String& message,
                     std::function<void(bool)> answer) override
    {
        askConfirm(title, message, "OK", std::move(answer));
    }

    void askConfirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                    std::function<void(bool)> answer, juce::Component* associated = nullptr) override
    {
        // With two buttons the window answers 1 for the first and 0 for the second (or Escape).
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                         .withTitle(title)
                                         .withMessage(message)
                                         .withButton(okText)
                                         .withButton("Cancel")
                                         .withAssociatedComponent(associated),
                                     [answer = std::move(answer)](int result)
                                     {
                                         if (answer) answer(result == 1);
                                     });
    }

    void chooseFile(const juce::String& title, const juce::File& start, const juce::String& patterns,
                    bool forSaving, std::function<void(const juce::File&)> chosen) override
    {
        // The chooser must live while its window is open; a new one replaces an older one, whose
        // caller then hears a cancel (a destroyed chooser never answers, and a caller may wait
        // for its answer before it opens another).
        auto replaced = std::move(pending);
        pending = std::move(chosen);
        chooser = std::make_unique<juce::FileChooser>(title, start, patterns);
        const auto flags = (forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                      : juce::FileBrowserComponent::openMode) |
                           juce::FileBrowserComponent::canSelectFiles;
        chooser->launchAsync(flags, [this](const juce::FileChooser& fc)
                             {
                                 auto answer = std::move(pending);
                                 pending = nullptr;
                                 if (answer) answer(fc.getResult());
                             });
        if (replaced) replaced(juce::File());
    }

    void closeChooser() override
    {
        auto answer = std::move(pending);
        pending = nullptr;
        chooser.reset(); // a destroyed chooser never answers: its caller is told here
        if (answer) answer(juce::File());
    }

    bool moveToTrash(const juce::File& file) override
    {
#if JUCE_LINUX || JUCE_BSD
        // JUCE's own move leaves no record of where the file was, so the file manager could not
        // put it back; this one writes the record (and makes the trash on a new account).
        return desktop_trash::moveToTrash(file, desktop_trash::homeTrash());
#else
        return file.moveToTrash();
#endif
    }

    void revealFolder(const juce::File& folder) override
    {
        if (folder.isDirectory()) folder.revealToUser();
    }

private:
    std::unique_ptr<juce::FileChooser> chooser;
    std::function<void(const juce::File&)> pending; // the open chooser's caller
};

EditorPlatform* installed = nullptr;

} // namespace

EditorPlatform& editorPlatform()
{
    static DesktopPlatform desktop;
    return installed != nullptr ? *installed : desktop;
}

void installEditorPlatform(EditorPlatform* platform)
{
    installed = platform;
}
