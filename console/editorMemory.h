// Memory for the line editor when memory runs out.
//
// readline allocates through its own xmalloc and xrealloc, which end the program with
// status 2 and no word of the output still buffered when an allocation fails. Once a
// table has filled a limit of the address space, the line editor's allocations for
// the next line would meet that fate. So the program defines xmalloc and xrealloc
// itself (readline's shared library calls them through the program's symbols first),
// and the line editor holds a reserve of memory while lines are evaluated, which makes
// them run out of memory first: an allocation of readline's that fails is tried again
// with the reserve given back block by block, and once it is spent, the program ends
// as a shortage at start ends it, with the output written, the terminal's modes back
// and "tarsk: out of memory", status 1.
#pragma once

#include "language/textOutput.h"

namespace tarsk {

// Names the output that an allocation failure in readline writes out before it ends.
void flushOnEditorFailure(TextOutput& output) noexcept;

// Takes what is missing of the reserve, as far as memory allows; whether it is whole.
bool holdEditorReserve() noexcept;

// Gives the whole reserve back to the allocator.
void releaseEditorReserve() noexcept;

} // namespace tarsk
