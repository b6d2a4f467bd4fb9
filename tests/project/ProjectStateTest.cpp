// The host's view of the instrument's state: the block it saves, what a load restores, and what a
// damaged or hostile block does (nothing).

#include "common/ProcessorHarness.h"
#include "library/files/XmlGuard.h"
#include "plugin/AyTumboProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
// The text with the PARAM element of `id` replaced (an empty replacement removes it).
juce::String replaceParam(const juce::String& text, const juce::String& id, const juce::String& with)
{
    // The closing quote in the pattern keeps an id from also matching a longer id that begins with
    // it; a missing id leaves the text unchanged.
    const int start = text.indexOf("<PARAM id=\"" + id + "\"");
    if (start < 0) return text;
    // The element must be self-closing: the cut runs from its start to just past the first "/>"
    // after it.
    const int end = text.indexOf(start, "/>") + 2;
    return text.substring(0, start) + with + text.substring(end);
}

juce::MemoryBlock saveState(AyTumboProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// Reads the 32-bit count stored at byte 4, then decodes exactly that many bytes from byte 8 as
// UTF-8, so the trailing NUL is never part of the text.
juce::String stateText(const juce::MemoryBlock& block)
{
    uint32_t count = 0;
    std::memcpy(&count, static_cast<const char*>(block.getData()) + 4, 4);
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, int(count));
}

// Wraps text in the layout the processor's saved blocks have: 4 magic bytes, a 4-byte count, the
// text and one NUL. The magic is a parameter so a block with a wrong one can be forged.
juce::MemoryBlock blockOf(const juce::String& text, uint32_t magic = 0x21324356)
{
    const auto utf8 = text.toStdString();
    juce::MemoryBlock block;
    block.append(&magic, 4);
    const uint32_t count = uint32_t(utf8.size()); // the NUL after the text is not counted
    block.append(&count, 4);
    block.append(utf8.data(), utf8.size());
    block.append("", 1);
    return block;
}

bool sameBytes(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a == b;
}

// A processor changed in everything its state holds.
void changeEverything(AyTumboProcessor& p)
{
    // Each value here differs from its default, so a round trip that drops or alters any of them
    // changes the saved bytes.
    p.setParam("bpm", 133.3f);
    p.setParam("b_decay", 0.123f);
    p.setParam("mat_c", 3.0f);
    p.setParam("m_wave", 95.0f);
    p.setParam("x_mute", 1.0f);
    p.setParam("stretch", 0.25f);
    p.editPattern(
        [](aytumbo::seq::Pattern& pat)
        {
            pat.lanes[0].length = 5;
            pat.lanes[2].rate = 4;
            pat.lanes[3].steps[20] = {1, 2, -7, 33, 44, 3}; // beyond the lane's length: kept all the same
            pat.lanes[4].steps[31] = {1, 4, 12, 1, 0, 4};
        });
    p.setMotionPath(1, {{0.1f, 0.2f}, {0.9f, 0.3f}, {0.5f, 0.95f}});
    // Refreshes the state derived from the changed parameters, such as the played material, before
    // anything is saved.
    p.runMaintenance();
}
} // namespace

TEST(ProjectState, AFreshInstancesBlock)
{
    AyTumboProcessor p;
    const auto block = saveState(p);
    const auto* bytes = static_cast<const unsigned char*>(block.getData());
    // Anything up to 8 bytes would be only a header with no text.
    ASSERT_GT(block.getSize(), 8u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    uint32_t count = 0;
    std::memcpy(&count, bytes + 4, 4);
    EXPECT_EQ(size_t(count) + 9, block.getSize()); // header, text, one NUL
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const auto text = stateText(block);
    EXPECT_TRUE(text.startsWith(
        R"(<?xml version="1.0" encoding="UTF-8"?> <AYTUMBO><PARAM id="b_decay" value="0.5"/>)"))
        << text.substring(0, 120);
    // The saved text pins the stored value at full double precision rather than a rounded one.
    EXPECT_TRUE(text.contains(R"(<PARAM id="b_env_d" value="0.2999991774559021"/>)"));
    EXPECT_TRUE(text.contains(R"(<PARAM id="bpm" value="120.0"/>)"));
    EXPECT_TRUE(text.contains(R"(<PRESETS BODY="" SNARE="" MACHINE="" METAL="" HIHAT="" KIT="" BODY_BANK="" )"
                              R"(SNARE_BANK="" MACHINE_BANK="" METAL_BANK="" HIHAT_BANK=""/><SAMPLES/>)"));
    EXPECT_TRUE(text.endsWith(R"(<MOTION><LANE path=""/><LANE path=""/><LANE path=""/><LANE path=""/>)"
                              R"(<LANE path=""/></MOTION></AYTUMBO>)"))
        << text.getLastCharacters(200);
    EXPECT_TRUE(text.contains(R"(<LANE length="7" rate="2" steps="1 2 0 90 100 1;0 0 0 100 100 1;)"));
    EXPECT_TRUE(text.contains(R"(<YOURS mutated="0"><PLAYED r0="1.0")"));

    // 201 PARAMs, in ascending identifier order.
    auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    juce::StringArray ids;
    for (auto* e : xml->getChildWithTagNameIterator("PARAM")) ids.add(e->getStringAttribute("id"));
    EXPECT_EQ(ids.size(), 201);
    // Strictly increasing also means no id appears twice.
    for (int i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1].compare(ids[i]), 0) << ids[i];
}

TEST(ProjectState, RoundTripIsByteIdentical)
{
    AyTumboProcessor changed;
    changeEverything(changed);
    const auto first = saveState(changed);

    AyTumboProcessor fresh;
    // Loading the saved block into a fresh instance and saving again must give the same bytes. On
    // failure the message prints the tail of the text, where the later sections sit.
    fresh.setStateInformation(first.getData(), int(first.getSize()));
    const auto second = saveState(fresh);
    EXPECT_TRUE(sameBytes(first, second)) << stateText(second).getLastCharacters(400);

    EXPECT_NEAR(fresh.paramValue("bpm"), 133.3f, 1e-4);
    EXPECT_EQ(fresh.copyPattern(), changed.copyPattern());
    // The three-point gesture was stored as a 64-point path, and that is what comes back.
    EXPECT_EQ(fresh.motionPath(1).size(), 64u);
    EXPECT_TRUE(fresh.motionPath(0).empty());
}

TEST(ProjectState, MutatedYoursComesBackAsPlayed)
{
    AyTumboProcessor p;
    const auto text =
        stateText(saveState(p))
            .replace(R"(<YOURS mutated="0"><PLAYED r0="1.0")", R"(<YOURS mutated="1"><PLAYED r0="1.5")");
    const auto block = blockOf(text);
    AyTumboProcessor q;
    q.setStateInformation(block.getData(), int(block.getSize()));
    // With mutated set to 1, the stored ratio 1.5 is played as loaded.
    EXPECT_FLOAT_EQ(q.getPlayedMaterial().ratio[0], 1.5f);
    EXPECT_TRUE(stateText(saveState(q)).contains(R"(<YOURS mutated="1"><PLAYED r0="1.5")"));

    // A hostile material is cleaned before the audio thread sees it.
    const auto bad = blockOf(text.replace(R"(r0="1.5")", R"(r0="nan")").replace(R"(a1=")", R"(a1="-7" x=")"));
    q.setStateInformation(bad.getData(), int(bad.getSize()));
    const auto m = q.getPlayedMaterial();
    for (int i = 0; i < aytumbo::kMetalModes; ++i)
    {
        EXPECT_TRUE(std::isfinite(m.ratio[i]));
        EXPECT_GE(m.amp[i], 0.0f);
    }
}

TEST(ProjectState, SectionsAreClampedAndDefaulted)
{
    AyTumboProcessor p;
    const auto base = stateText(saveState(p));
    // The +6 covers the length of "</SEQ>", so withSeq swaps out the whole element.
    const int seqStart = base.indexOf("<SEQ>"), seqEnd = base.indexOf("</SEQ>") + 6;
    const auto withSeq = [&](const juce::String& seq)
    { return base.substring(0, seqStart) + seq + base.substring(seqEnd); };

    auto load = [](AyTumboProcessor& q, const juce::String& text)
    {
        const auto block = blockOf(text);
        q.setStateInformation(block.getData(), int(block.getSize()));
    };

    AyTumboProcessor q;
    // Lane 0 has every field out of range and a second step with only three numbers. Lane 1 is too
    // long, lane 2 has no attributes, and lanes 3 and 4 are absent.
    load(q, withSeq(R"(<SEQ><LANE length="0" rate="9" steps="1 7 -20 0 300 9;1 2 3"/>)"
                    R"(<LANE length="40"/><LANE/></SEQ>)"));
    const auto pat = q.copyPattern();
    EXPECT_EQ(pat.lanes[0].length, 1);
    EXPECT_EQ(pat.lanes[0].rate, 4);
    // Traced: 7 → 4, -20 → -12, 0 → 1, 300 → 100 and 9 → 4. The lane's length 0 becomes 1 and its
    // rate 9 becomes 4.
    const aytumbo::seq::Step clamped{1, 4, -12, 1, 100, 4};
    EXPECT_EQ(std::memcmp(&pat.lanes[0].steps[0], &clamped, sizeof clamped), 0);
    const aytumbo::seq::Step plain{};
    // The three-number step is not read at all; it is left as a default step.
    EXPECT_EQ(std::memcmp(&pat.lanes[0].steps[1], &plain, sizeof plain), 0);
    EXPECT_EQ(pat.lanes[1].length, 32);
    EXPECT_EQ(pat.lanes[2].length, 16);
    EXPECT_EQ(pat.lanes[3], aytumbo::seq::Pattern().lanes[3]); // not reached: the default lane

    // Motion: 64 points make a path, 63 do not.
    juce::StringArray points;
    // 64 copies of one point form a full path; dropping one leaves 63, which the load rejects, so
    // lane 1 stays empty.
    for (int i = 0; i < 64; ++i) points.add("0.2500 0.7500");
    const auto full = points.joinIntoString(";");
    points.remove(0);
    const auto short63 = points.joinIntoString(";");
    const auto motion = R"(<MOTION><LANE path=")" + full + R"("/><LANE path=")" + short63 + R"("/></MOTION>)";
    load(
        q,
        base.replace(
            R"(<MOTION><LANE path=""/><LANE path=""/><LANE path=""/><LANE path=""/><LANE path=""/></MOTION>)",
            motion));
    ASSERT_EQ(q.motionPath(0).size(), 64u);
    EXPECT_FLOAT_EQ(q.motionPath(0)[10].y, 0.75f);
    EXPECT_TRUE(q.motionPath(1).empty());

    // Bank names become legal file names; a missing PRESETS empties every name.
    load(q, base.replace(R"(BODY_BANK="")", R"(BODY_BANK="a/b:c*")"));
    EXPECT_TRUE(stateText(saveState(q)).contains(R"(BODY_BANK="abc")"));
    // Renaming the tag means no PRESETS element is found, so every saved name comes back empty.
    load(q, base.replace(R"(<PRESETS )", R"(<NOTPRESETS )"));
    EXPECT_TRUE(stateText(saveState(q)).contains(R"(BODY_BANK="")"));
}

TEST(ProjectState, MissingOrBadParamsTakeTheirDefaults)
{
    AyTumboProcessor p;
    p.setParam("b_decay", 0.9f);
    p.setParam("grind", 0.7f);
    auto text = stateText(saveState(p));
    // With its PARAM gone, grind falls back to its default of 0, not the 0.7 set before the save.
    text = replaceParam(text, "grind", {});
    text = replaceParam(
        text, "b_decay",
        R"(<PARAM id="b_decay" value="nan"/><PARAM id="b_decay" value="0.1"/><PARAM id="zzz" value="1"/>)");
    ASSERT_FALSE(text.contains(R"("grind")"));
    const auto block = blockOf(text);
    p.setStateInformation(block.getData(), int(block.getSize()));
    EXPECT_EQ(p.paramValue("grind"), 0.0f);
    EXPECT_EQ(p.paramValue("b_decay"), 0.5f); // the first PARAM wins, and it is not finite
    const auto saved = stateText(saveState(p));
    EXPECT_FALSE(saved.contains("zzz"));
    EXPECT_EQ(saved.indexOf(R"(id="b_decay")"), saved.lastIndexOf(R"(id="b_decay")"));
}

TEST(ProjectState, RefusedBlocksChangeNothing)
{
    AyTumboProcessor p;
    changeEverything(p);
    // Each refused block below must leave the next save identical to this one.
    const auto before = saveState(p);
    const auto text = stateText(before);

    std::vector<juce::MemoryBlock> refused;
    refused.push_back(blockOf(text, 0x21324357)); // wrong magic
    auto tooLong = blockOf(text);
    // The count becomes the whole block's size, more bytes than follow the 8-byte header.
    const uint32_t huge = uint32_t(tooLong.getSize());
    std::memcpy(static_cast<char*>(tooLong.getData()) + 4, &huge, 4);
    refused.push_back(tooLong); // count past the end
    // Puts a NUL inside the counted text.
    refused.push_back(blockOf(text.replace("<SEQ>", juce::String("<SEQ>") + juce::String::charToString(0))));
    for (const char* bytes : {"\xC0\x80", "\xED\xA0\x80", "\xE2\x82"}) // malformed UTF-8
    {
        auto b = blockOf(text);
        // Adding the 8 header bytes to the character index lands on the "<SEQ>" tag. Every
        // character before it is ASCII, so the character index equals the byte index.
        const auto at = size_t(text.indexOf("<SEQ>")) + 8;
        std::memcpy(static_cast<char*>(b.getData()) + at, bytes, std::strlen(bytes));
        refused.push_back(b);
    }
    // The root tag is matched case-sensitively.
    refused.push_back(blockOf(text.replace("<AYTUMBO>", "<aytumbo>").replace("</AYTUMBO>", "</aytumbo>")));
    refused.push_back(blockOf("<AYTUMBO>"));
    // Four bytes of header with no count at all.
    refused.push_back(juce::MemoryBlock("VC2!", 4));

    for (const auto& b : refused)
    {
        p.setStateInformation(b.getData(), int(b.getSize()));
        EXPECT_TRUE(sameBytes(saveState(p), before));
    }
    // A null pointer with a non-zero size must be ignored.
    p.setStateInformation(nullptr, 100);
    EXPECT_TRUE(sameBytes(saveState(p), before));

    // Trailing NULs after the counted text are fine.
    auto trailing = blockOf(text);
    // The fresh instance q must load the state and save the same bytes as p.
    trailing.append("\0\0\0\0", 4);
    AyTumboProcessor q;
    q.setStateInformation(trailing.getData(), int(trailing.getSize()));
    EXPECT_TRUE(sameBytes(saveState(q), before));
}

// Thousands of seeded mutations of a valid block: never a crash, never a non-finite or
// out-of-range parameter, and the processor keeps rendering finite audio.
TEST(ProjectState, SurvivesMutatedBlocks)
{
    AyTumboProcessor source;
    changeEverything(source);
    const auto text = stateText(saveState(source)).toStdString();

    const char* hostile[] = {"nan",     "inf",         "-inf",        "1e39",        "-1e39",      "1e400",
                             "-5.AAAA", "2000000000.", "99999999999", "-2147483649", "0x7fffffff", ""};
    // A fixed seed makes every run apply the same mutations, so a failure can be reproduced.
    std::mt19937 rng(20261212);
    testproc::ProcessorHarness target;
    auto& proc = target.processor();
    for (int round = 0; round < 3000; ++round)
    {
        std::string t = text;
        const int kind = int(rng() % 6);
        if (kind == 0) // flip bytes
            for (int k = 0; k < 1 + int(rng() % 8); ++k) t[rng() % t.size()] = char(rng() % 256);
        else if (kind == 1) // cut
            t.resize(rng() % t.size());
        else if (kind == 2) // repeat a slice
        {
            // The slice may run past the end of the string; substr then stops at the end.
            const size_t a = rng() % t.size(), len = rng() % 400;
            t.insert(rng() % t.size(), t.substr(a, len));
        }
        else if (kind == 3) // hostile attribute values
        {
            for (int k = 0; k < 20; ++k)
            {
                // Each search starts at a random offset and replaces the quoted value it finds.
                // The loop stops early once no value=" follows the offset.
                const size_t at = t.find("value=\"", rng() % t.size());
                if (at == std::string::npos) break;
                const size_t end = t.find('"', at + 7);
                t.replace(at + 7, end - at - 7, hostile[rng() % std::size(hostile)]);
            }
        }
        else if (kind == 4) // deep nesting
        {
            std::string deep;
            // 5000 nested elements before <SEQ> test how deep the parser goes.
            for (int k = 0; k < 5000; ++k) deep += "<A>";
            t.insert(t.find("<SEQ>"), deep);
        }
        else // hostile binary texts and numbers on every attribute of one section
        {
            const char* tags[] = {"<SEQ>", "<MOTION>", "<PRESETS", "<YOURS"};
            const size_t at = t.find(tags[rng() % 4]);
            // Inserting after the '<' splits the tag, so for example <SEQ> becomes <X
            // a="nan"/><SEQ>.
            t.insert(at + 1, std::string("X a=\"") + hostile[rng() % std::size(hostile)] + "\"/><");
        }
        // The mutated bytes are decoded and rewrapped with a correct header, so they get past the
        // header checks and reach the parser.
        const auto block = blockOf(juce::String::fromUTF8(t.data(), int(t.size())));
        proc.setStateInformation(block.getData(), int(block.getSize()));
        // Every hundredth round also passes the bare text with no header.
        if (round % 100 == 0) proc.setStateInformation(t.data(), int(t.size())); // raw bytes, no header

        for (auto* param : proc.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
            // Each parameter is converted to its real units, then checked for a finite value
            // inside its range.
            const float v = ranged->convertFrom0to1(ranged->getValue());
            ASSERT_TRUE(std::isfinite(v)) << ranged->getParameterID();
            ASSERT_GE(v, ranged->getNormalisableRange().start);
            ASSERT_LE(v, ranged->getNormalisableRange().end);
        }
        if (round % 250 == 0)
        {
            // Every 250th round plays one note in each of the five note ranges, and every output
            // sample must be finite.
            const auto r = target.render(2048, {{0, 36}, {10, 50}, {20, 62}, {30, 74}, {40, 90}});
            for (float v : r.left) ASSERT_TRUE(std::isfinite(v));
        }
    }
}
