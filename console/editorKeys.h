// The keys whose commands readline runs otherwise than it would by itself.
//
// The sequences that a terminal in bracketed-paste mode puts around a paste
// (ESC [ 2 0 0 ~ and ESC [ 2 0 1 ~) do nothing, so that a paste arrives line by line as
// typed lines do, also from a terminal that another program left in that mode. readline
// would read the paste as one line up to the closing sequence, and wait for ever for
// one that never comes. Called once readline has read its init file, so that this holds
// whatever the file binds.
#pragma once

namespace tarsk {

void adjustKeyBindings() noexcept;

} // namespace tarsk
