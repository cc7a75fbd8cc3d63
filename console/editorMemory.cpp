#include "console/editorMemory.h"

#include "console/lineEditor.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tarsk {

namespace {

// Room for what readline allocates for a line (its buffer, the text shown, the undo
// list, the history entry) many times over, in blocks: readline takes what it needs
// of them, and the rest is held again at once. The allocator writes a word at each
// block's end, which is all of a block that is touched: a page of memory at every
// start of the line editor for each block, so the blocks are few.
constexpr std::size_t blockSize = 16 * 1024;
constexpr std::size_t blocks = 4;

void* reserve[blocks] = {};
TextOutput* outputToFlush = nullptr;

// Gives one block of the reserve back to the allocator; false when none is left.
bool releaseBlock() noexcept
{
    for (void*& block : reserve) {
        if (block != nullptr) {
            std::free(block);
            block = nullptr;
            return true;
        }
    }
    return false;
}

[[noreturn]] void endOutOfMemory() noexcept
{
    // readline's stream writes into the output. It was drawing a line: the notice
    // goes on a line of its own.
    std::fflush(nullptr);
    restoreTerminalModes();
    if (outputToFlush != nullptr) {
        outputToFlush->write("\n", 1);
        outputToFlush->flush();
    }
    std::fputs("tarsk: out of memory\n", stderr);
    ::_exit(1);
}

// An allocation that fails for want of memory is tried again with each block of the
// reserve given back in turn; the program ends when the reserve is spent.
template <class Allocate>
void* allocateOrEnd(Allocate allocate) noexcept
{
    for (;;) {
        if (void* memory = allocate())
            return memory;
        if (!releaseBlock())
            endOutOfMemory();
    }
}

} // namespace

void flushOnEditorFailure(TextOutput& output) noexcept
{
    outputToFlush = &output;
}

bool holdEditorReserve() noexcept
{
    for (void*& block : reserve) {
        if (block == nullptr)
            block = std::malloc(blockSize);
        if (block == nullptr)
            return false;
    }
    return true;
}

void releaseEditorReserve() noexcept
{
    while (releaseBlock()) {
    }
}

} // namespace tarsk

// readline's allocators, which its shared library reaches through the program's symbols
// (exported for it at link time): the same contract, never null, and no other way out
// than tarsk's own.
extern "C" void* xmalloc(std::size_t size)
{
    return tarsk::allocateOrEnd([size] { return std::malloc(size); });
}

extern "C" void* xrealloc(void* memory, std::size_t size)
{
    return tarsk::allocateOrEnd([memory, size] { return std::realloc(memory, size); });
}
