/*
 * Reads a variable name at the cursor, gives the parser its value and records the name among the
 * formula's references.
 */
#include "store/references.h"

#include "parser/primitives.h"
#include "store/variableTable.h"

#include <string>

namespace tarsk {

// name = ( letter | '_' ) { letter | digit | '_' }
bool scanIdentifier(Cursor cursor, tarskParser*)
{
    if (!matchRange(cursor, 'A', 'Z', 'a', 'z') && !matchChar(cursor, '_'))
        return false;
    while (matchRange(cursor, 'A', 'Z', 'a', 'z', '0', '9') || matchChar(cursor, '_'))
        ;
    return true;
}

// variable = name
bool parseVariable(Cursor cursor, tarskParser* parser)
{
    const char* const start = cursor;
    if (!scanIdentifier(cursor, parser))
        return false;
    const std::string_view name(start, static_cast<std::size_t>(cursor - start));
    // Checked before variableFor creates the entry; afterwards the name would be found and the
    // warning lost.
    if (findVariable(name) == nullptr)
        parser->warn(start, std::string(name) + " not defined (set to 0.0)");
    parser->value = variableFor(name).value;
    // A name read twice is recorded once, as first written.
    if (parser->references.find(name) == parser->references.end())
        parser->references.emplace(name);
    return true;
}

} // namespace tarsk
