#include "console/timedFlush.h"

#include "console/output.h"

namespace tarsk {

namespace {

std::ostream* timedStream = nullptr;
const FileOutput* timedBuffer = nullptr;

// The clock is read at every 16th check: 16 lines or formulas take far less than
// maxOutputAge, and a read at each would cost the quickest lines a few percent.
constexpr unsigned checksPerClockRead = 16;
unsigned checksSinceClockRead = 0;

} // namespace

void timeOutput(std::ostream& stream, const FileOutput& buffer) noexcept
{
    timedStream = &stream;
    timedBuffer = &buffer;
}

void flushOutputWhenDue()
{
    if (timedBuffer == nullptr || ++checksSinceClockRead < checksPerClockRead)
        return;
    checksSinceClockRead = 0;
    if (timedBuffer->holdsOutputOlderThan(maxOutputAge))
        timedStream->flush();
}

} // namespace tarsk
