// The MACHINE wave frames cut from a sound file. They cannot be loaded in this build yet: the
// count stays 0, and "m_wave" 95 plays wave 94. The wave-file work fills this in.

#include "plugin/AyTumboProcessor.h"

int AyTumboProcessor::waveFileFrameCount() const
{
    return 0;
}
