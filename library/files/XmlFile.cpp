#include "library/files/XmlFile.h"

#include "library/files/AtomicFile.h"
#include "library/files/RegularFile.h"
#include "library/files/XmlGuard.h"

#include <cstring>

namespace aytumbo
{

std::unique_ptr<juce::XmlElement> readXmlFile(const juce::File& file)
{
    // Only a regular file is opened: opening a FIFO would wait for a writer.
    if (!isRegularFile(file) || file.getSize() > static_cast<juce::int64>(kMaxXmlTextBytes)) return nullptr;
    juce::FileInputStream in(file);
    if (!in.openedOk()) return nullptr;
    juce::MemoryBlock text;
    const size_t limit = kMaxXmlTextBytes + 1; // one byte more tells an oversized file apart
    const size_t read = in.readIntoMemoryBlock(text, static_cast<ssize_t>(limit));
    if (read == 0 || read > kMaxXmlTextBytes || in.getStatus().failed()) return nullptr;
    // A UTF-8 byte-order mark, which many text editors write, is skipped here and only here:
    // the host's state block has none.
    const auto* bytes = static_cast<const char*>(text.getData());
    const size_t skip = read >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    return parseXmlChecked(bytes + skip, read - skip);
}

bool writeXmlFile(const juce::XmlElement& document, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory()) return false;
    juce::MemoryOutputStream text;
    document.writeTo(text, juce::XmlElement::TextFormat());
    return writeFileAtomically(text.getData(), text.getDataSize(), target);
}

} // namespace aytumbo
