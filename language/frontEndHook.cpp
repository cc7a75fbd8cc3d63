#include "language/frontEndHook.h"

#include "table/progress.h"

namespace tarsk {

namespace {

FrontEndHook installed;

} // namespace

void installFrontEndHook(const FrontEndHook& hook) noexcept
{
    installed = hook;
    // The table's long stretches of work (the index's growth, a large snapshot) ask
    // the front end too, as propagation does before each formula.
    installTableProgress(hook.flushWhenDue);
}

bool stopRequested() noexcept
{
    return installed.stopRequested != nullptr && installed.stopRequested();
}

void flushWhenDue()
{
    if (installed.flushWhenDue != nullptr)
        installed.flushWhenDue();
}

void lineAbandoned() noexcept
{
    if (installed.lineAbandoned != nullptr)
        installed.lineAbandoned();
}

} // namespace tarsk
