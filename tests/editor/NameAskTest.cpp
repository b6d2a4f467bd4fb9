// The name dialog: showing, trimming, refusing an empty name, the one "Replace" step, Escape and
// Cancel, its place over the panel, its paint, and the focus and clicks it keeps from the panel.

#include "LibraryTestSupport.h"
#include "OtherClientWindow.h"

#include "tools/FakeInput.h"

#include <vector>

namespace
{

struct Asked
{
    juce::StringArray checked, confirmed;
    bool taken = false;
};

void showOn(NameAsk& dialog, Asked& asked, bool withCheck = true, const juce::String& initial = "Deep")
{
    dialog.show("Save the BODY sound", "Type a name, press Enter. Bank: User", initial, "Save",
                withCheck ? std::function<bool(const juce::String&)>(
                                [&asked](const juce::String& n)
                                {
                                    asked.checked.add(n);
                                    return asked.taken;
                                })
                          : nullptr,
                [&asked](const juce::String& n) { asked.confirmed.add(n); });
}

// A fresh processor's panel as the whole content of a window on screen, and its name dialog.
struct PanelWindow
{
    PanelWindow()
    {
        window.setContentNonOwned(&panel, true);
        window.setVisible(true);
    }
    ~PanelWindow() { window.clearContentComponent(); }

    AyTumboProcessor processor;
    AyTumboPanel panel{processor};
    juce::DocumentWindow window{"test", juce::Colours::black, 0};
    NameAsk* const dialog = nameAskOf(panel);
};

} // namespace

using NameAskTest = LibraryFixture;

TEST_F(NameAskTest, ShowsOverItsParentWithTheInitialTextSelected)
{
    juce::Component parent;
    parent.setSize(1780, 1082);
    NameAsk dialog;
    parent.addChildComponent(dialog);
    EXPECT_FALSE(dialog.isVisible());

    Asked asked;
    showOn(dialog, asked);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.getBounds(), parent.getLocalBounds());
    EXPECT_EQ(dialog.action().getButtonText(), "Save");
    EXPECT_EQ(dialog.cancel().getButtonText(), "Cancel");
    EXPECT_EQ(dialog.field().getHighlightedText(), "Deep") << "typing replaces the initial text";
    // The box is 440 x 170 in the middle of the panel.
    const int x0 = (1780 - 440) / 2, y0 = (1082 - 170) / 2;
    EXPECT_EQ(dialog.field().getBounds(), juce::Rectangle<int>(x0 + 18, y0 + 64, 404, 36));
    EXPECT_EQ(dialog.action().getBounds(), juce::Rectangle<int>(x0 + 206, y0 + 124, 110, 30));
    EXPECT_EQ(dialog.cancel().getBounds(), juce::Rectangle<int>(x0 + 326, y0 + 124, 96, 30));

    dialog.field().insertTextAtCaret("Snap");
    EXPECT_EQ(dialog.field().getText(), "Snap");
}

TEST_F(NameAskTest, PassesTheNameOnTrimmedAndRefusesAnEmptyOne)
{
    NameAsk dialog;
    dialog.setSize(800, 600);
    Asked asked;
    showOn(dialog, asked);

    for (const char* blank : {"", "    ", "\t "})
    {
        typeAndConfirm(dialog, blank);
        EXPECT_TRUE(dialog.isVisible()) << "refused: [" << blank << "]";
    }
    EXPECT_TRUE(asked.checked.isEmpty());
    EXPECT_TRUE(asked.confirmed.isEmpty());

    typeAndConfirm(dialog, "   Night Drive  ");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(asked.checked, juce::StringArray("Night Drive"));
    EXPECT_EQ(asked.confirmed, juce::StringArray("Night Drive"));
}

TEST_F(NameAskTest, ATakenNameAsksOnceAndAnEditAsksAgain)
{
    NameAsk dialog;
    dialog.setSize(800, 600);
    Asked asked;
    asked.taken = true;
    showOn(dialog, asked);

    typeAndConfirm(dialog, "Deep");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isWarning());
    EXPECT_EQ(dialog.action().getButtonText(), "Replace");
    EXPECT_TRUE(asked.confirmed.isEmpty());

    // An edit brings the caption back and the new name is looked at again.
    dialog.field().selectAll();
    dialog.field().insertTextAtCaret("Deeper");
    runPendingMessages();
    EXPECT_FALSE(dialog.isWarning());
    EXPECT_EQ(dialog.action().getButtonText(), "Save");
    dialog.confirm();
    EXPECT_TRUE(dialog.isWarning());
    EXPECT_EQ(asked.checked, juce::StringArray("Deep", "Deeper"));

    // The second confirm (Return or a click on "Replace") accepts it.
    dialog.action().triggerClick();
    runPendingMessages();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(asked.confirmed, juce::StringArray("Deeper"));
    EXPECT_EQ(dialog.action().getButtonText(), "Replace") << "until the next show sets its own caption";

    // Without a check there is no Replace step; a new show starts without the warning.
    showOn(dialog, asked, false);
    EXPECT_EQ(dialog.action().getButtonText(), "Save");
    typeAndConfirm(dialog, "Deep");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(asked.confirmed, juce::StringArray("Deeper", "Deep"));
}

TEST_F(NameAskTest, EscapeAndCancelCallNothing)
{
    NameAsk dialog;
    dialog.setSize(800, 600);
    Asked asked;
    showOn(dialog, asked);
    dialog.field().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    runPendingMessages();
    EXPECT_FALSE(dialog.isVisible());

    showOn(dialog, asked);
    dialog.cancel().triggerClick();
    runPendingMessages();
    EXPECT_FALSE(dialog.isVisible());

    // A confirm after hiding finds no call-backs.
    dialog.confirm();
    EXPECT_TRUE(asked.checked.isEmpty());
    EXPECT_TRUE(asked.confirmed.isEmpty());

    // Return in the field confirms.
    showOn(dialog, asked);
    dialog.field().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
    EXPECT_EQ(asked.confirmed, juce::StringArray("Deep"));
}

TEST_F(NameAskTest, TheCallBackMayShowTheDialogAgain)
{
    NameAsk dialog;
    dialog.setSize(800, 600);
    juce::StringArray got;
    dialog.show("First", "", "one", "Save", nullptr,
                [&](const juce::String& n)
                {
                    got.add(n);
                    dialog.show("Second", "", "", "Create", nullptr,
                                [&](const juce::String& m) { got.add(m); });
                });
    dialog.confirm();
    EXPECT_TRUE(dialog.isVisible()) << "hidden before the call-back ran";
    EXPECT_EQ(dialog.action().getButtonText(), "Create");
    typeAndConfirm(dialog, "two");
    EXPECT_EQ(got, juce::StringArray("one", "two"));
}

TEST_F(NameAskTest, CoversThePanelForClicksAndTab)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    panel.setVisible(true);
    auto* dialog = nameAskOf(panel);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_NE(panel.getComponentAt(740, 25), dialog) << "hidden, it takes no clicks";

    Asked asked;
    showOn(*dialog, asked);
    EXPECT_EQ(dialog->getBounds(), panel.getLocalBounds());
    // A click on the dimmed area lands on the dialog, which ignores it, not on the kit's ">".
    EXPECT_EQ(panel.getComponentAt(740, 25), dialog);
    dialog->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {740.0f, 25.0f},
                                       juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, dialog, dialog,
                                       juce::Time::getCurrentTime(), {740.0f, 25.0f},
                                       juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE(dialog->isVisible());

    // Tab and Shift-Tab go round the focus container the field is in: the dialog's own controls.
    EXPECT_EQ(dialog->field().findKeyboardFocusContainer(), dialog);
    const auto traverser = dialog->field().createKeyboardFocusTraverser();
    EXPECT_EQ(traverser->getAllComponents(dialog),
              (std::vector<juce::Component*>{&dialog->field(), &dialog->action(), &dialog->cancel()}));
}

TEST_F(NameAskTest, TheFieldTakesTheFocusOnceShownInAWindow)
{
    PanelWindow shown;
    auto& panel = shown.panel;
    auto& window = shown.window;
    NameAsk* const dialog = shown.dialog;
    ASSERT_NE(dialog, nullptr);
    Asked asked;

    // The tests share one X display, so another test's window may hold or take the focus at any
    // moment; a field cannot take the focus in a window that does not have it. So each attempt
    // raises the window, waits until it has the focus, shows the dialog and checks; a loss to
    // another window means another attempt. A focus on a control the dialog covers fails at once.
    const auto waitUntil = [](const std::function<bool()>& done) { return runMessagesUntil(done, 10000.0); };
    const auto inDialog = [&](juce::Component* c) { return c != nullptr && dialog->isParentOf(c); };
    const auto windowFocused = [&] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); };
    bool checked = false;
    for (int attempt = 0; attempt < 20 && !checked; ++attempt)
    {
        window.toFront(true);
        if (!waitUntil(windowFocused)) continue;
        showOn(*dialog, asked);
        if (!waitUntil([&] { return inDialog(juce::Component::getCurrentlyFocusedComponent()); }))
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_FALSE(focused != nullptr && focused != &panel && panel.isParentOf(focused))
                << focused->getName();
            continue;
        }
        EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &dialog->field());

        // Tab and Shift-Tab from the field move the focus round the dialog, never to a panel
        // control beneath.
        checked = true;
        for (const bool forwards : {true, false})
            for (int i = 0; i < 4 && checked; ++i)
            {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                if (focused == nullptr)
                {
                    checked = false; // lost to another window: try again
                    break;
                }
                ASSERT_TRUE(dialog->isParentOf(focused)) << forwards << i;
                focused->moveKeyboardFocusToSibling(forwards);
            }

        // Focus taken beneath the dialog (as JUCE hands it back to the control that had it when
        // the window regains the input focus after a menu; SAVE KIT passes it on to the window)
        // comes back to the field.
        auto* beneath = buttonAt(panel, {983, 15, 84, 26});
        ASSERT_NE(beneath, nullptr);
        beneath->grabKeyboardFocus();
        if (checked &&
            !waitUntil([&] { return juce::Component::getCurrentlyFocusedComponent() == &dialog->field(); }))
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_EQ(focused, nullptr) << "kept by a control beneath: " << focused->getName();
            checked = false; // lost to another window: try again
        }
        dialog->hide();
    }
    EXPECT_TRUE(checked) << "the window never kept the focus";
}

// JUCE asks the window system for the window's input focus when a control takes the keyboard,
// but not when the control it counts as focused takes it again. That count goes stale when the
// window gets the input focus and loses it to another client (a window manager, another
// program) before it has read the news: it then ignores both focus events, and the field stays
// "focused" while keys go to the other client. Shown again then, the dialog must ask for the
// window's input focus itself, or what the user types next is lost.
TEST_F(NameAskTest, ShownAgainItTakesBackTheInputFocusTheWindowLostUnnoticed)
{
    PanelWindow shown;
    auto& window = shown.window;
    NameAsk* const dialog = shown.dialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(window.getPeer(), nullptr);
    void* const handle = window.getPeer()->getNativeHandle();
    OtherClientWindow other;
    ASSERT_TRUE(other.isOpen());
    struct Keyboard
    {
        Keyboard() { opened = aytumbo::host::openFakeInput(); }
        ~Keyboard() { aytumbo::host::closeFakeInput(); }
        bool opened = false;
    } keyboard;
    ASSERT_TRUE(keyboard.opened);
    // Counts JUCE's focus changes: one follows when the window reads that it has the focus.
    struct FocusChanges : juce::FocusChangeListener
    {
        FocusChanges() { juce::Desktop::getInstance().addFocusChangeListener(this); }
        ~FocusChanges() override { juce::Desktop::getInstance().removeFocusChangeListener(this); }
        void globalFocusChanged(juce::Component*) override { ++count; }
        int count = 0;
    } changes;
    auto& field = dialog->field();
    const auto focused = [] { return juce::Component::getCurrentlyFocusedComponent(); };
    Asked asked;

    // The tests share one X display, and another test's window may take the focus at any moment:
    // each step checks that the focus is where the step left it, and a loss means another attempt,
    // for as long as a test waits for an event. Keys are typed only while the focus is on one of
    // this test's two windows.
    bool typedIn = false;
    const double giveUp = juce::Time::getMillisecondCounterHiRes() + kPatienceMs;
    juce::Random random;
    for (int attempt = 0; !typedIn && juce::Time::getMillisecondCounterHiRes() < giveUp; ++attempt)
    {
        // A pause of a random length after a loss: two tests that keep taking the focus from
        // each other fall out of step.
        if (attempt > 0) runTimersFor(random.nextInt({10, 100}));
        // The other client has the focus; the window has read that it lost it, if it had it.
        dialog->hide();
        other.takeFocus();
        runPendingMessages();

        // The field takes the keyboard (and the window the input focus), and the other client
        // takes the focus straight back, in one run of the message queue: the window reads its
        // focus events only after both.
        showOn(*dialog, asked);
        juce::MessageManager::callAsync([&other] { other.takeFocus(); });
        runPendingMessages();
        // Not stale (the window had read an earlier focus event late) or lost to a third window.
        if (focused() != &field || !other.hasFocus()) continue;

        const int changesBefore = changes.count;
        showOn(*dialog, asked);
        runPendingMessages();
        // Asking JUCE whether the window has the focus sends the window's waiting requests to the
        // server first. Once the window has read that it has the focus (JUCE then hands the
        // keyboard round and back to the field), the user types.
        if (window.getPeer()->isFocused())
            runMessagesUntil(
                [&] {
                    return (changes.count > changesBefore && focused() == &field) || !other.focusIsIn(handle);
                });
        if (!other.hasFocus() && !other.focusIsIn(handle)) continue;
        ASSERT_TRUE(aytumbo::host::fakeType("snap"));
        // The server has delivered the keys: to the window, or to the other client.
        runMessagesUntil([&] { return field.getText() == "snap" || !other.focusIsIn(handle); });
        typedIn = field.getText() == "snap";
        ASSERT_FALSE(!typedIn && other.hasFocus())
            << "the keys went to the other client: the window never asked for the input focus";
    }
    EXPECT_TRUE(typedIn) << "the window never kept the focus; the field shows " << field.getText();
    dialog->hide();
}

TEST_F(NameAskTest, PaintsTheDimmedPanelTheBoxAndTheWarning)
{
    juce::Component parent;
    parent.setSize(800, 600);
    NameAsk dialog;
    parent.addChildComponent(dialog);
    Asked asked;
    asked.taken = true;
    showOn(dialog, asked);

    juce::Image image(juce::Image::ARGB, 800, 600, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        dialog.paintEntireComponent(g, false);
    }
    const int x0 = (800 - 440) / 2, y0 = (600 - 170) / 2;
    // White under black at 0.55: 255 x 0.45.
    EXPECT_TRUE(near(image.getPixelAt(10, 10), juce::Colour(115, 115, 115), 2))
        << image.getPixelAt(10, 10).toString();
    EXPECT_TRUE(near(image.getPixelAt(x0 + 100, y0 + 112), juce::Colour(0xff23262c)));
    EXPECT_TRUE(near(image.getPixelAt(x0 + 220, y0), juce::Colour(0xffe07a2e), 40)) << "the orange outline";

    const auto orangeIn = [&](juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt(x, y);
                n += c.getRed() > 200 && c.getGreen() > 120 && c.getGreen() < 190 && c.getBlue() < 120;
            }
        return n;
    };
    const juce::Rectangle<int> promptLine(x0 + 18, y0 + 38, 404, 18);
    EXPECT_EQ(orangeIn(promptLine), 0) << "the grey prompt";

    typeAndConfirm(dialog, "Deep");
    ASSERT_TRUE(dialog.isWarning());
    {
        juce::Graphics g(image);
        dialog.paintEntireComponent(g, false);
    }
    EXPECT_GT(orangeIn(promptLine), 20) << "the orange warning";
}
