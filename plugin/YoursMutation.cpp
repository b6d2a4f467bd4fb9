// The METAL Yours mutations: MUTATE's material step and the material half of METAL's undo. Yours
// cannot be mutated in this build yet, so no material snapshot is ever pushed and both are
// empty; the mutation work fills them in here. Message thread only.

#include "plugin/AyTumboProcessor.h"

void AyTumboProcessor::mutateYours(int, float) {}

bool AyTumboProcessor::restoreMaterialSnapshot()
{
    return false;
}
