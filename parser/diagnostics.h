// How a diagnostic's excerpt is written on a stream that shows on a terminal.
//
// An excerpt copies bytes of the line. On a terminal a control byte among them would
// act (an escape sequence can clear the screen or move the cursor), so the front end
// that knows its stream is a terminal marks it once, and diagnostics on a marked stream
// write control bytes in caret notation. Unmarked streams get the bytes as they are.
#pragma once

#include <ostream>

namespace tarsk {

// From now on, diagnostics on stream write each control byte of their excerpt other
// than tab (1 to 31, and 127) as a caret and a character: ^[ for escape, ^? for delete.
void showControlBytesAsCarets(std::ostream& stream);

} // namespace tarsk
