/*
 * Holds one process-wide function pointer, null until installed, and calls it synchronously on
 * each report.
 */
#include "table/progress.h"

namespace tarsk {

namespace {

void (*installedProgress)() = nullptr;

} // namespace

void installTableProgress(void (*progress)()) noexcept
{
    installedProgress = progress;
}

void reportTableProgress()
{
    if (installedProgress != nullptr)
        installedProgress();
}

} // namespace tarsk
