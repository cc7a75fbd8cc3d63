// The keys whose commands readline runs otherwise than it would by itself.
//
// The sequences that a terminal in bracketed-paste mode puts around a paste
// (ESC [ 2 0 0 ~ and ESC [ 2 0 1 ~) do nothing, so that a paste arrives line by line as
// typed lines do, also from a terminal that another program left in that mode. readline
// would read the paste as one line up to the closing sequence, and wait for ever for
// one that never comes. Called once readline has read its init file, so that this holds
// whatever the file binds.
//
// backward-word and backward-kill-word (M-b, M-DEL and what else the init file binds to
// them) are tarsk's own, which move as readline's do, over the same words, but in one
// pass over the line (console/wordStart.h): readline's took a time that grew as the
// square of the word's length in a locale of more than one byte a character.
#pragma once

namespace tarsk {

void adjustKeyBindings() noexcept;

} // namespace tarsk
