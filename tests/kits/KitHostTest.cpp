// The built bundle in the headless host on a fresh machine: its first instance unpacks the
// factory content, and every factory kit plays as the host's stored state.

#include "KitFixture.h"

#include "common/HostRun.h"
#include "library/state/StateBlock.h"
#include "library/files/XmlFile.h"

using kittest::Kits;

namespace
{
// The kit name inside a state the host saved.
juce::String kitNameInHostState(const juce::File& file)
{
    // Decodes the state file the way a JUCE host stores it: binary XML whose IComponent child
    // holds the plug-in's own block as base64 text. It returns a marker string instead of failing,
    // so the test's comparison prints what was missing.
    juce::MemoryBlock saved, component;
    file.loadFileAsData(saved);
    const auto hostState = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    const auto* text = hostState != nullptr ? hostState->getChildByName("IComponent") : nullptr;
    // A missing IComponent child and text that is not valid base64 both end here.
    if (text == nullptr || !component.fromBase64Encoding(text->getAllSubText())) return "(no component state)";
    const auto document = aytumbo::xmlFromBinary(component.getData(), int(component.getSize()));
    const auto* presets = document != nullptr ? document->getChildByName("PRESETS") : nullptr;
    return presets != nullptr ? presets->getStringAttribute("KIT") : "(no PRESETS)";
}
} // namespace

TEST_F(Kits, TheBundleInstallsTheFactoryContentAndPlaysEveryKitAsItsState)
{
    hostrun::ScratchDir scratch;
    const juce::File hostHome = scratch.file("home");
    ASSERT_TRUE(hostHome.createDirectory());
    // Each host run gets this HOME through env, so the host's first-run install writes under the
    // scratch folder and not under the user's real home.
    const juce::String homeVariable = "HOME=" + hostHome.getFullPathName();
    const auto runHost = [&](const juce::StringArray& args) {
        juce::StringArray command{"env", homeVariable, AYTUMBO_HOST_EXE};
        command.addArray(args);
        return hostrun::runProgram(command);
    };

    // Only loading the bundle for info is enough to create an instance, and that is when the
    // factory content is written. The count of 96 is the same one the FactoryContent fixture
    // expects from installFactoryContent.
    const auto info = runHost({"info", hostrun::bundle().getFullPathName()});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    const juce::File presets = hostHome.getChildFile(".config/Application Support/KELPO SOUND/Ay Tumbo/Presets");
    EXPECT_EQ(kittest::countFiles(presets), 96);

    for (const auto& kit : kittest::factoryKits())
    {
        SCOPED_TRACE(kit.name);
        const auto document = aytumbo::readXmlFile(
            presets.getChildFile("KITS/Factory").getChildFile(juce::String(kit.name) + ".atkit"));
        ASSERT_NE(document, nullptr);
        // What a VST3 host keeps: the component's state (our block) in JUCE's hosting wrapper.
        juce::MemoryBlock component, state;
        // This builds the inverse of kitNameInHostState: the kit document becomes our state block,
        // wrapped in VST3PluginState/IComponent as base64, then written out as JUCE binary XML.
        aytumbo::writeStateBlock(*document, component);
        juce::XmlElement hostState("VST3PluginState");
        hostState.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary(hostState, state);
        const juce::File stateFile = scratch.file("kit.state");
        ASSERT_TRUE(stateFile.replaceWithData(state.getData(), state.getSize()));

        // Two seconds with the transport playing at the kit's own tempo. The kit is loaded from
        // --state-in, and the host saves its state after the render to --state-out.
        const auto render = runHost({"render", hostrun::bundle().getFullPathName(), "--out",
                                     scratch.file("kit.wav").getFullPathName(), "--seconds", "2", "--play",
                                     "--bpm", juce::String(kit.bpm), "--state-in", stateFile.getFullPathName(),
                                     "--state-out", scratch.file("out.state").getFullPathName()});
        ASSERT_EQ(render.exitCode, 0) << render.output;
        const auto lines = hostrun::linesStartingWith(render.output, "channel");
        ASSERT_FALSE(lines.isEmpty()) << render.output;
        // An rms above 0.01 on the first reported channel shows the kit made sound, not just that
        // it loaded.
        EXPECT_GT(lines[0].fromFirstOccurrenceOf("rms ", false, false).getDoubleValue(), 0.01) << render.output;
        // The saved state still naming the kit shows the state survived the load, the play and the
        // save.
        EXPECT_EQ(kitNameInHostState(scratch.file("out.state")), kit.name);
    }
}
