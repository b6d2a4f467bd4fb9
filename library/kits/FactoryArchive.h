#pragma once

// The factory archive's bytes, generated at build time from resources/factory/ (see
// cmake/EmbedFile.cmake). Read-only data of the plug-in.

#include <cstddef>

namespace aytumbo
{
extern const unsigned char kFactoryArchive[];
extern const std::size_t kFactoryArchiveSize;
} // namespace aytumbo
