#include "language/listing.h"

#include "language/numberFormat.h"
#include "language/primitives.h"
#include "language/references.h"
#include "language/sessionState.h"
#include "table/variableTable.h"

namespace tarsk {

namespace {

// A name at the cursor into bound; false, with nothing changed, when none starts there.
bool scanBound(Cursor cursor, tarskParser* parser, std::string& bound)
{
    const char* const start = cursor;
    if (!scanIdentifier(cursor, parser))
        return false;
    bound.assign(start, cursor);
    return true;
}

// One listed variable: key, tab, value, and the formula in parentheses.
void writeEntry(TextOutput& out, const std::string& key, const VariableEntry& entry)
{
    out << key << '\t';
    writeNumber(out, entry.value);
    out << " (" << entry.formula.view() << ")\n";
}

} // namespace

// from = name
bool parseRangeFrom(Cursor cursor, tarskParser* parser)
{
    if (!scanBound(cursor, parser, parser->listRange[0]))
        return false;
    parser->listRange[1] = parser->listRange[0];
    return true;
}

// to = name
bool parseRangeTo(Cursor cursor, tarskParser* parser)
{
    return scanBound(cursor, parser, parser->listRange[1]);
}

// range = '!' blanks [ from blanks [ '-' blanks to ] ]
bool parseListingRange(Cursor cursor, tarskParser* parser)
{
    if (!matchChar(cursor, '!'))
        return false;
    skipSpace(cursor, parser);
    if (!parseRangeFrom(cursor, parser))
        return true;
    skipSpace(cursor, parser);
    // A '-' without a name after it is left to the statement's end check.
    const char* const beforeTo = cursor;
    if (!(matchChar(cursor, '-') && skipSpace(cursor, parser) && parseRangeTo(cursor, parser)))
        cursor = beforeTo;
    return true;
}

// listing = range
bool parseListing(Cursor cursor, tarskParser* parser)
{
    if (!parseListingRange(cursor, parser))
        return false;
    if (parser->listRange[0].empty()) {
        parser->listRange[0].assign(1, 'a');
        parser->listRange[1].assign(1, 'z');
    }
    const SessionState& session = parser->session;
    const auto first = session.table.lower_bound(parser->listRange[0]);
    const auto last = session.table.upper_bound(parser->listRange[1]);
    // A lower bound after the upper bound selects nothing; the iterators would cross.
    if (compareNames(parser->listRange[0], parser->listRange[1]) > 0 || first == last) {
        parser->out << "no variable found (try a-z)\n";
        return true;
    }
    // A listing of the whole table may be long: on a request to stop, it ends between
    // two rows, as propagation does between two formulas.
    for (auto entry = first; entry != last && !session.stopRequested(); ++entry)
        writeEntry(parser->out, entry->first, entry->second);
    return true;
}

} // namespace tarsk
