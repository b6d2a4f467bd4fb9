/*
 * Two faults the stress run commits on purpose: makePluginAllocate reaches the plug-in's VST3
 * component through JUCE's extensions visitor and asks it to write its state into a new memory
 * stream, and allocateInHost makes one malloc and free pair.
 */
#include "FaultInjection.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <cstdlib>

namespace aytumbo::host
{

void makePluginAllocate(juce::AudioPluginInstance& instance)
{
    struct AskForState final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override
        {
            if (auto* component = client.getIComponentPtr())
            {
                auto stream = Steinberg::owned(new Steinberg::MemoryStream());
                component->getState(stream);
            }
        }
    } visitor;
    instance.getExtensions(visitor);
}

void allocateInHost()
{
    void* volatile block = std::malloc(64); // volatile: the pair must not be optimised away
    std::free(block);
}

} // namespace aytumbo::host
