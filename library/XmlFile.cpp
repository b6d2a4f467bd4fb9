/*
 * Reads an XML file into an element tree, refusing directories, files over kMaxXmlTextBytes and
 * failed or empty reads before handing the bytes to parseXmlChecked. Writes an element tree as
 * text through writeFileAtomically.
 */
#include "library/XmlFile.h"

#include "library/AtomicFile.h"
#include "library/XmlGuard.h"

namespace aytumbo
{

std::unique_ptr<juce::XmlElement> readXmlFile(const juce::File& file)
{
    if (file.isDirectory() || file.getSize() > static_cast<juce::int64>(kMaxXmlTextBytes)) return nullptr;
    juce::FileInputStream in(file);
    if (!in.openedOk()) return nullptr;
    juce::MemoryBlock text;
    const size_t limit = kMaxXmlTextBytes + 1; // one byte more tells an oversized file apart
    const size_t read = in.readIntoMemoryBlock(text, static_cast<ssize_t>(limit));
    // A read that reaches limit means the file grew past the size check after it was made, and an
    // empty read gives nullptr too.
    if (read == 0 || read > kMaxXmlTextBytes || in.getStatus().failed()) return nullptr;
    return parseXmlChecked(text.getData(), text.getSize());
}

bool writeXmlFile(const juce::XmlElement& document, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory()) return false;
    juce::MemoryOutputStream text;
    document.writeTo(text, juce::XmlElement::TextFormat());
    return writeFileAtomically(text.getData(), text.getDataSize(), target);
}

} // namespace aytumbo
