#include "console/timedFlush.h"

#include "console/output.h"

namespace tarsk {

namespace {

FileOutput* timedOutput = nullptr;

// The clock is read at every 16th check: 16 lines or formulas take far less than
// maxOutputAge, and a read at each would cost the quickest lines a few percent.
constexpr unsigned checksPerClockRead = 16;
unsigned checksSinceClockRead = 0;

} // namespace

void timeOutput(FileOutput& output) noexcept
{
    timedOutput = &output;
}

void flushOutputWhenDue()
{
    if (timedOutput == nullptr || ++checksSinceClockRead < checksPerClockRead)
        return;
    checksSinceClockRead = 0;
    if (timedOutput->holdsOutputOlderThan(maxOutputAge))
        timedOutput->flush();
}

} // namespace tarsk
