// The engine's calls for the page and for cli.mjs, compiled to WebAssembly.
//
// The caller copies its text into the buffer that tarsk_input hands out, then calls
// one of the other functions. Lines run through the console's own session over input
// held in memory, so the page and cli.mjs print what the program prints for piped input.
// What the runs change in the table, the table itself and the completions come out as
// JSON; names are ASCII, and the other bytes of formulas pass through as they are, for
// the caller to decode as UTF-8.
#include "language/lineInput.h"
#include "language/numberFormat.h"
#include "language/references.h"
#include "language/session.h"
#include "language/textOutput.h"
#include "table/nameCompletion.h"
#include "table/names.h"
#include "table/readers.h"
#include "table/variableTable.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// The page's one session, which every run goes on with.
tarsk::Session session;
tarsk::VariableTable& table = session.state().table;

std::string input;
std::string output;
// Where the output of each line ends, as offsets into output.
std::vector<std::uint32_t> lineEnds;

void writeJsonString(tarsk::TextOutput& json, std::string_view text)
{
    constexpr char hex[] = "0123456789abcdef";
    json << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            json << '\\' << c;
        else if (byte < 0x20)
            json << "\\u00" << hex[byte >> 4] << hex[byte & 15];
        else
            json << c;
    }
    json << '"';
}

template <class Names, class NameOf>
void writeJsonNames(tarsk::TextOutput& json, const Names& names, NameOf nameOf)
{
    json << '[';
    const char* separator = "";
    for (const auto& name : names) {
        json << separator;
        writeJsonString(json, nameOf(name));
        separator = ",";
    }
    json << ']';
}

// A row of the sheet: [name, value as printed, formula, whether it is stale].
void writeJsonRow(tarsk::TextOutput& json, const tarsk::StoredVariable& slot)
{
    const auto& [name, entry] = slot;
    json << '[';
    writeJsonString(json, name);
    // A number's text (digits, sign, point, exponent, inf, nan) needs no escapes.
    json << ",\"";
    json.precision(16);
    tarsk::writeNumber(json, entry.value);
    json << "\",";
    writeJsonString(json, entry.formula);
    json << (tarsk::isStale(entry) ? ",true]" : ",false]");
}

// The rows of slots in the order given, as a JSON array.
template <class Slots>
void writeJsonRows(tarsk::TextOutput& json, const Slots& slots)
{
    json << '[';
    const char* separator = "";
    for (const auto& slot : slots) {
        json << separator;
        if constexpr (std::is_pointer_v<std::decay_t<decltype(slot)>>)
            writeJsonRow(json, *slot);
        else
            writeJsonRow(json, slot);
        separator = ",";
    }
    json << ']';
}

void writeJsonNumber(tarsk::TextOutput& json, std::size_t number)
{
    char digits[24];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, number).ptr;
    json << std::string_view(digits, digitsEnd - digits);
}

// What changed in the table since the last report: the slots that entered it, the
// slots stored and those marked stale. When following them failed for want of memory,
// the report is the whole table.
struct Changes {
    std::vector<const tarsk::StoredVariable*> entered;
    // Once per store: a slot stored again and again appears as often.
    std::vector<const tarsk::StoredVariable*> stored;
    std::vector<const tarsk::StoredVariable*> marked;
    bool lost = false;

    void clear() noexcept
    {
        entered.clear();
        stored.clear();
        marked.clear();
        lost = false;
    }
};

Changes changes;
// Every change the table reported, counted whether or not it could be followed.
std::uint64_t tableChanges = 0;

void noteEntered(void*, const tarsk::StoredVariable& slot) noexcept
{
    ++tableChanges;
    try {
        changes.entered.push_back(&slot);
    } catch (const std::exception&) {
        changes.lost = true;
    }
}

void noteStored(void*, const tarsk::StoredVariable& slot) noexcept
{
    ++tableChanges;
    try {
        changes.stored.push_back(&slot);
    } catch (const std::exception&) {
        changes.lost = true;
    }
}

// A mark changes no value that a replay would give otherwise, so it is no table change.
void noteMarked(void*, const tarsk::StoredVariable& slot) noexcept
{
    try {
        changes.marked.push_back(&slot);
    } catch (const std::exception&) {
        changes.lost = true;
    }
}

// The name after slot's in table order, as JSON, or null for the last one.
void writeJsonSuccessor(tarsk::TextOutput& json, const tarsk::StoredVariable& slot)
{
    auto next = table.find(slot.first);
    if (next != table.end())
        ++next;
    if (next == table.end())
        json << "null";
    else
        writeJsonString(json, next->first);
}

// {"size", "entered": [[name, the name after it or null]...] in table order, "rows": the
// rows that entered, were stored or were marked stale, in no particular order}.
void writeJsonChanges(tarsk::TextOutput& json)
{
    std::sort(changes.entered.begin(), changes.entered.end(), tarsk::KeyOrder());
    json << "{\"size\":";
    writeJsonNumber(json, table.size());
    json << ",\"entered\":[";
    const char* separator = "";
    for (const tarsk::StoredVariable* slot : changes.entered) {
        json << separator << '[';
        writeJsonString(json, slot->first);
        json << ',';
        writeJsonSuccessor(json, *slot);
        json << ']';
        separator = ",";
    }
    json << "],\"rows\":";
    std::vector<const tarsk::StoredVariable*> rows(changes.entered.begin(), changes.entered.end());
    rows.insert(rows.end(), changes.marked.begin(), changes.marked.end());
    rows.insert(rows.end(), changes.stored.begin(), changes.stored.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    writeJsonRows(json, rows);
    json << '}';
}

// Where the name being completed begins in text: the earliest position from which a
// whole name reaches the end of text; the end itself when none does.
std::size_t wordStart(const std::string& text)
{
    for (std::size_t start = 0; start < text.size(); ++start) {
        const char* cursor = text.c_str() + start;
        if (tarsk::scanIdentifier(cursor, nullptr) && cursor == text.c_str() + text.size())
            return start;
    }
    return text.size();
}

// The longest prefix of the first name that every name begins with, in any letter case.
std::string_view commonPrefix(const std::vector<std::string>& names)
{
    std::string_view common = names.front();
    for (const std::string& name : names) {
        const std::string_view other = name;
        std::size_t length = 0;
        while (length < common.size() && length < other.size() &&
               tarsk::compareNames(common.substr(length, 1), other.substr(length, 1)) == 0)
            ++length;
        common = common.substr(0, length);
    }
    return common;
}

const char* finish(const tarsk::StringOutput& json)
{
    output = json.str();
    return output.c_str();
}

// How many lines the run under way has asked for, the end of its input included. A run
// that traps leaves the engine unfit to call, but its memory can still be read: the lines
// before the last one asked for were evaluated.
std::uint32_t linesAsked = 0;
// The lines of the last run that the session abandoned for want of memory, in order: each
// its index in the run times two, plus one when the line had changed the table before it
// was abandoned (a replay without it would not give the same table).
std::vector<std::uint32_t> abandonedLines;
// Whether an abandoned line could not be noted.
bool abandonedLost = false;
// Whether the last run abandoned a line, noted or not.
bool abandoned = false;
// Whether the run under way notes its abandoned lines (the page's runs).
bool notingAbandoned = false;
// The count of table changes when the line under way began.
std::uint64_t changesBeforeLine = 0;

// Notes the line under way, which the session abandoned, with whether it had changed the
// table.
void recordAbandonedLine(void*) noexcept
{
    if (!notingAbandoned)
        return;
    const bool changed = tableChanges != changesBeforeLine;
    try {
        abandonedLines.push_back((linesAsked - 1) * 2 + (changed ? 1 : 0));
    } catch (const std::exception&) {
        abandonedLost = true;
    }
}

// The session over the text in the buffer; see tarsk_run.
int runInput(bool withBanner, bool noteAbandoned)
{
    notingAbandoned = noteAbandoned;
    table.watch({noteEntered, noteStored, noteMarked, nullptr});
    tarsk::FrontEndHook hook;
    hook.lineAbandoned = recordAbandonedLine;
    session.installHook(hook);
    lineEnds.clear();
    abandonedLines.clear();
    abandonedLost = false;
    abandoned = false;
    linesAsked = 0;
    try {
        tarsk::StringOutput out;
        tarsk::LineInput lines(input);
        // Each request for a line marks the end of what the previous line wrote.
        const auto source = [&](tarsk::LineBuffer& line) {
            lineEnds.push_back(static_cast<std::uint32_t>(out.size()));
            ++linesAsked;
            changesBeforeLine = tableChanges;
            return lines.next(line);
        };
        const tarsk::SessionEnd end = session.run(source, out);
        abandoned = end == tarsk::SessionEnd::linesAbandoned;
        if ((end != tarsk::SessionEnd::endOfInput && !abandoned) || abandonedLost)
            return -1;
        output = out.str();
    } catch (const std::exception&) {
        return -1;
    }
    // The session always begins with the banner; the first mark is its end.
    const std::uint32_t bannerEnd = withBanner ? 0 : lineEnds.front();
    output.erase(0, bannerEnd);
    lineEnds.erase(lineEnds.begin());
    for (std::uint32_t& end : lineEnds)
        end -= bannerEnd;
    return static_cast<int>(lineEnds.size());
}

} // namespace

extern "C" {

// Room for size bytes of text, to be filled before the next call.
EMSCRIPTEN_KEEPALIVE char* tarsk_input(std::size_t size)
{
    input.resize(size);
    return input.data();
}

// Runs the text in the buffer as the console runs piped input: with the banner when
// withBanner is set, else only the lines' output. Returns the number of lines, or -1
// when memory ran out for the output itself or for the note of an abandoned line (the
// lines before the last one asked for were evaluated). The lines abandoned for want of
// memory are told by tarsk_abandoned_count and tarsk_abandoned_lines; what each wrote before
// it was abandoned is in the output, as in the console's.
EMSCRIPTEN_KEEPALIVE int tarsk_run(int withBanner)
{
    return runInput(withBanner != 0, true);
}

// The same for cli.mjs, which runs standard input piece by piece: lines abandoned for
// want of memory (their notices on the error stream) keep the output of the others, as
// in the console, and tarsk_abandoned tells of them.
EMSCRIPTEN_KEEPALIVE int tarsk_run_piped(int withBanner)
{
    return runInput(withBanner != 0, false);
}

// Whether the last run abandoned a line for want of memory.
EMSCRIPTEN_KEEPALIVE int tarsk_abandoned() { return abandoned ? 1 : 0; }
// The lines that tarsk_run abandoned, as abandonedLines holds them, and how many.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tarsk_abandoned_lines() { return abandonedLines.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t tarsk_abandoned_count() { return abandonedLines.size(); }

EMSCRIPTEN_KEEPALIVE const char* tarsk_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t tarsk_output_size() { return output.size(); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tarsk_line_ends() { return lineEnds.data(); }
// Where the count of the lines the run under way has asked for is kept, for the caller to
// read after a trap.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tarsk_lines_asked() { return &linesAsked; }

// The whole table as JSON: {"size", "rows": every row in table order}. The changes
// reported next are those after it.
EMSCRIPTEN_KEEPALIVE const char* tarsk_table()
{
    changes.clear();
    tarsk::StringOutput json;
    json << "{\"size\":";
    writeJsonNumber(json, table.size());
    json << ",\"rows\":";
    writeJsonRows(json, table);
    json << '}';
    return finish(json);
}

// What the runs since the last report changed, as writeJsonChanges puts it; the whole
// table, as tarsk_table, when some change could not be followed or when most rows are
// new, which is quicker to show whole.
EMSCRIPTEN_KEEPALIVE const char* tarsk_changes()
{
    if (changes.lost || changes.entered.size() * 8 > table.size())
        return tarsk_table();
    tarsk::StringOutput json;
    writeJsonChanges(json);
    changes.clear();
    return finish(json);
}

// The variable named by the buffer with what it reads and what reads it: {"row",
// "references", "readers"}, or null when there is none.
EMSCRIPTEN_KEEPALIVE const char* tarsk_variable()
{
    tarsk::StringOutput json;
    const tarsk::StoredVariable* slot = table.slot(input);
    if (slot == nullptr) {
        json << "null";
        return finish(json);
    }
    json << "{\"row\":";
    writeJsonRow(json, *slot);
    json << ",\"references\":";
    // Each name as the table keeps it, which may differ in letter case from the formula.
    writeJsonNames(json, slot->second.references, [](const std::string& reference) -> std::string_view {
        const tarsk::StoredVariable* stored = table.slot(reference);
        return stored != nullptr ? std::string_view(stored->first) : reference;
    });
    json << ",\"readers\":";
    writeJsonNames(json, slot->second.readers, [](const tarsk::StoredVariable* reader) {
        return std::string_view(reader->first);
    });
    json << '}';
    return finish(json);
}

// Completion of the name that ends the text in the buffer (the line up to the cursor):
// {"start": where the name begins, "count": how many stored names it may become,
// "names": the first limit of them, "common": the prefix they all share}.
EMSCRIPTEN_KEEPALIVE const char* tarsk_complete(std::size_t limit)
{
    const std::size_t start = wordStart(input);
    const std::vector<std::string> names =
        session.namesBeginningWith(std::string_view(input).substr(start));
    tarsk::StringOutput json;
    json << "{\"start\":";
    writeJsonNumber(json, start);
    json << ",\"count\":";
    writeJsonNumber(json, names.size());
    json << ",\"names\":";
    const std::vector<std::string> shown(names.begin(),
                                         names.begin() + std::min(limit, names.size()));
    writeJsonNames(json, shown, [](const std::string& n) -> std::string_view { return n; });
    json << ",\"common\":";
    writeJsonString(json, names.empty() ? std::string_view() : commonPrefix(names));
    json << '}';
    return finish(json);
}

} // extern "C"
