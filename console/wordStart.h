// Where moving back by a word ends, in one pass over the line.
//
// A word is a run of letters and digits (iswalnum), each character decoded in the
// locale of the line editor; a byte that starts no character is a character of its own
// and no letter, as readline has it. Moving back from a point goes to the
// start of the word that the point is in or after: the last start of a word before the
// point, or the start of the line when there is none. The line editor's own backward
// movement steps back one character at a time, finding each character's start by
// decoding the line from its beginning, so that moving back over a word of n characters
// took some n*n/2 steps.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarsk {

// The offset of the start of the word before point in line (point at most its size).
std::size_t wordStartBefore(std::string_view line, std::size_t point);

} // namespace tarsk
