/*
 * Finds a VST3 bundle's shared library for the machine's architecture, loads it and reads its
 * factory through the SDK interfaces into a FactoryReport. readFactory calls ModuleEntry when it
 * is exported, takes the factory and copies the factory info and each class's record, preferring
 * IPluginFactory2's fuller one. For an audio effect class it creates the component once to list
 * its buses. The factory reference is released in an inner scope before ModuleExit runs, and the
 * library closes when `library` goes out of scope.
 */
#include "FactoryReader.h"

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <cstring>
#include <sys/utsname.h>

namespace aytumbo::host
{
namespace
{

using namespace Steinberg;

juce::String fromChar16(const Vst::TChar* text)
{
    return juce::String(
        juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)));
}

// Char arrays in the SDK's structs need not be terminated when full.
template <size_t N>
juce::String fromChar8(const char8 (&text)[N])
{
    return juce::String::fromUTF8(text, static_cast<int>(strnlen(text, N)));
}

std::array<std::uint32_t, 4> cidWords(const TUID cid)
{
    // Each word packs four bytes with the first one most significant: bytes 01 02 03 04 give
    // 0x01020304. The uint8 cast keeps a signed char byte from sign-extending into the higher
    // bits.
    std::array<std::uint32_t, 4> words{};
    for (size_t w = 0; w < 4; ++w)
        for (size_t b = 0; b < 4; ++b) words[w] = (words[w] << 8) | static_cast<std::uint8_t>(cid[w * 4 + b]);
    return words;
}

void readBuses(IPluginFactory& factory, const TUID cid, std::vector<ComponentBus>& buses)
{
    Vst::IComponent* raw = nullptr;
    if (factory.createInstance(cid, Vst::IComponent::iid, reinterpret_cast<void**>(&raw)) != kResultOk ||
        raw == nullptr)
        return;
    // Takes over the reference createInstance returned, so it is released when `component` leaves
    // scope, after terminate.
    auto component = owned(raw);
    // JUCE's wrapper, like most plug-ins, accepts a missing host context.
    if (component->initialize(nullptr) != kResultOk) return;

    // Buses come out in this order: audio inputs, audio outputs, event inputs, event outputs.
    for (const auto type : {Vst::kAudio, Vst::kEvent})
        for (const auto direction : {Vst::kInput, Vst::kOutput})
        {
            const auto count = component->getBusCount(type, direction);
            for (int32 i = 0; i < count; ++i)
            {
                Vst::BusInfo info{};
                // A bus whose info cannot be read is skipped, so the recorded indices may have
                // gaps.
                if (component->getBusInfo(type, direction, i, info) != kResultOk) continue;
                ComponentBus bus;
                bus.isEvent = type == Vst::kEvent;
                bus.isInput = direction == Vst::kInput;
                bus.index = static_cast<int>(i);
                bus.name = fromChar16(info.name);
                bus.channelCount = static_cast<int>(info.channelCount);
                bus.isMain = info.busType == Vst::kMain;
                bus.defaultActive = (info.flags & Vst::BusInfo::kDefaultActive) != 0;
                buses.push_back(bus);
            }
        }

    // Pairs with the successful initialize above; a failed initialize returns without it.
    component->terminate();
}

} // namespace

juce::File moduleFileOf(const juce::File& bundle)
{
    utsname machine{};
    // When uname fails the architecture falls back to x86_64; a machine of "aarch64" gives
    // Contents/aarch64-linux/<name>.so.
    const juce::String arch = uname(&machine) == 0 ? juce::String(machine.machine) : juce::String("x86_64");
    return bundle.getChildFile("Contents")
        .getChildFile(arch + "-linux")
        .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
}

bool readFactory(const juce::File& bundle, FactoryReport& report, juce::String& error)
{
    // Cleared first so nothing from an earlier call survives, even on the failure paths below.
    report = {};
    report.moduleFile = moduleFileOf(bundle);
    if (!report.moduleFile.existsAsFile())
    {
        error = "no module at " + report.moduleFile.getFullPathName();
        return false;
    }

    juce::DynamicLibrary library;
    if (!library.open(report.moduleFile.getFullPathName()))
    {
        error = "cannot load " + report.moduleFile.getFullPathName();
        return false;
    }

    using EntryProc = bool (*)(void*);
    using ExitProc = bool (*)();
    using FactoryProc = IPluginFactory* (*)();
    auto* entry = reinterpret_cast<EntryProc>(library.getFunction("ModuleEntry"));
    auto* exit = reinterpret_cast<ExitProc>(library.getFunction("ModuleExit"));
    auto* getFactory = reinterpret_cast<FactoryProc>(library.getFunction("GetPluginFactory"));
    if (getFactory == nullptr)
    {
        error = "the module exports no GetPluginFactory";
        return false;
    }
    // ModuleEntry is optional; when exported it gets the native handle and must succeed before the
    // factory is asked for.
    if (entry != nullptr && !entry(library.getNativeHandle()))
    {
        error = "ModuleEntry failed";
        return false;
    }

    {
        // This scope releases the factory before ModuleExit runs below.
        auto factory = owned(getFactory());
        if (factory == nullptr)
        {
            // ModuleExit still runs here, pairing with the ModuleEntry call above.
            if (exit != nullptr) exit();
            error = "GetPluginFactory returned no factory";
            return false;
        }

        PFactoryInfo info{};
        if (factory->getFactoryInfo(&info) == kResultOk)
        {
            report.vendor = fromChar8(info.vendor);
            report.url = fromChar8(info.url);
            report.email = fromChar8(info.email);
            report.flags = info.flags;
        }

        // Null when the factory does not implement IPluginFactory2.
        FUnknownPtr<IPluginFactory2> factory2(factory);
        const auto count = factory->countClasses();
        for (int32 i = 0; i < count; ++i)
        {
            FactoryClass entryInfo;
            PClassInfo2 info2{};
            PClassInfo info1{};
            if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk)
            {
                entryInfo.category = fromChar8(info2.category);
                entryInfo.name = fromChar8(info2.name);
                entryInfo.subCategories = fromChar8(info2.subCategories);
                entryInfo.vendor = fromChar8(info2.vendor);
                entryInfo.version = fromChar8(info2.version);
                entryInfo.sdkVersion = fromChar8(info2.sdkVersion);
                entryInfo.cid = cidWords(info2.cid);
                entryInfo.classFlags = info2.classFlags;
                entryInfo.cardinality = static_cast<int>(info2.cardinality);
            }
            else if (factory->getClassInfo(i, &info1) == kResultOk)
            {
                entryInfo.category = fromChar8(info1.category);
                entryInfo.name = fromChar8(info1.name);
                entryInfo.cid = cidWords(info1.cid);
                entryInfo.cardinality = static_cast<int>(info1.cardinality);
            }
            else
                continue;

            // Tried only while no buses have been collected, so an audio class whose component
            // reports none lets a later audio class be read.
            if (report.buses.empty() && entryInfo.category == kVstAudioEffectClass)
                readBuses(*factory, factory2 ? info2.cid : info1.cid, report.buses);
            report.classes.push_back(entryInfo);
        }
    }

    // Runs after the factory reference was released at the end of the scope above.
    if (exit != nullptr) exit();
    return true;
}

} // namespace aytumbo::host
