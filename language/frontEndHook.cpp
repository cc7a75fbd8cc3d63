#include "language/frontEndHook.h"

namespace tarsk {

namespace {

FrontEndHook installed;

} // namespace

void installFrontEndHook(const FrontEndHook& hook) noexcept
{
    installed = hook;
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

} // namespace tarsk
