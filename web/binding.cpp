// The engine's calls for the page and for cli.mjs, compiled to WebAssembly.
//
// The caller copies its text into the buffer that tarsk_input hands out, then calls
// one of the other functions. Any number of sessions live in one engine: the calls act
// on the session that tarsk_use_session chose last, which is the first one made until
// then (the page's, which tarsk.mjs leaves alone). Lines run through the console's own
// session loop over input held in memory, so the page, tarsk.mjs and cli.mjs print what
// the program prints for piped input. The sheet's rows in view, its counts, the
// diagnostics and the completions come out as JSON; names are ASCII, and the
// other bytes of formulas pass through as they are, for the caller to decode as UTF-8.
#include "language/completion.h"
#include "language/diagnostic.h"
#include "language/frontEndHook.h"
#include "language/lineInput.h"
#include "language/numberFormat.h"
#include "language/session.h"
#include "language/textOutput.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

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

// A JSON array of names, written one name at a time between open and close.
class JsonNames {
public:
    explicit JsonNames(tarsk::TextOutput& json) : json_(json) { json_ << '['; }

    void operator()(std::string_view name)
    {
        json_ << separator_;
        writeJsonString(json_, name);
        separator_ = ",";
    }

    void close() { json_ << ']'; }

private:
    tarsk::TextOutput& json_;
    const char* separator_ = "";
};

// A row of the sheet: [name, value as printed, formula, whether it is stale], and with
// changed, whether the last run entered or stored it.
void writeJsonRow(tarsk::TextOutput& json, const tarsk::Variable& variable, std::optional<bool> changed = {})
{
    json << '[';
    writeJsonString(json, variable.name());
    // A number's text (digits, sign, point, exponent) needs no escapes.
    json << ",\"";
    json.precision(16);
    tarsk::writeNumber(json, variable.value());
    json << "\",";
    writeJsonString(json, variable.formula());
    json << (variable.isStale() ? ",true" : ",false");
    if (changed)
        json << (*changed ? ",true" : ",false");
    json << ']';
}

void writeJsonNumber(tarsk::TextOutput& json, std::size_t number)
{
    char digits[24];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, number).ptr;
    json << std::string_view(digits, digitsEnd - digits);
}

// The sheet of a session as the page shows it, held here so that the page asks only for
// the rows in view: the variables in table order, those that entered since they were last
// put in order kept apart until placing them is worth its cost, and those that the last
// run entered or stored, which the page marks.
struct SheetRows {
    std::vector<tarsk::Variable> placed;
    std::vector<tarsk::Variable> entered;
    // In the order of their identities once the run has ended.
    std::vector<tarsk::Variable> changed;
    // Whether a variable that entered could not be noted: placing walks the whole table.
    bool enteredLost = false;
    // Whether a change could not be noted: the last run marks no row.
    bool changedLost = false;
};

// One session of the engine with what the binding follows of it.
struct BoundSession {
    tarsk::Session session;
    SheetRows sheet;
    // Every change the table reported, counted whether or not it could be followed.
    std::uint64_t changes = 0;
    // The lines of the last run that the session abandoned for want of memory, in order:
    // each its index in the run times two, plus one when the line had changed the table
    // before it was abandoned (a replay without it would not give the same table).
    std::vector<std::uint32_t> abandonedLines;
    // Whether an abandoned line could not be noted.
    bool abandonedLost = false;
    // Whether the last run abandoned a line, noted or not.
    bool abandoned = false;
    // Whether the run under way notes its abandoned lines.
    bool notingAbandoned = false;
    // The count of table changes when the line under way began.
    std::uint64_t changesBeforeLine = 0;

    BoundSession();
};

std::string input;
std::string output;
// Where the output of each line of the last run ends, as offsets into output.
std::vector<std::uint32_t> lineEnds;
// How many lines the run under way has asked for, the end of its input included. A run
// that traps leaves the engine unfit to call, but its memory can still be read: the lines
// before the last one asked for were evaluated.
std::uint32_t linesAsked = 0;

// The session the calls act on; null until the first is made.
BoundSession* current = nullptr;

BoundSession& currentSession()
{
    if (current == nullptr)
        current = new BoundSession();
    return *current;
}

// Adds variable to list, or sets lost when memory ran out for it.
void follow(std::vector<tarsk::Variable>& list, bool& lost, tarsk::Variable variable) noexcept
{
    try {
        list.push_back(variable);
    } catch (const std::exception&) {
        lost = true;
    }
}

void noteEntered(void* context, tarsk::Variable variable) noexcept
{
    BoundSession& bound = *static_cast<BoundSession*>(context);
    ++bound.changes;
    follow(bound.sheet.entered, bound.sheet.enteredLost, variable);
    follow(bound.sheet.changed, bound.sheet.changedLost, variable);
}

void noteStored(void* context, tarsk::Variable variable) noexcept
{
    BoundSession& bound = *static_cast<BoundSession*>(context);
    ++bound.changes;
    follow(bound.sheet.changed, bound.sheet.changedLost, variable);
}

// Notes the line under way, which the session abandoned, with whether it had changed the
// table.
void recordAbandonedLine(void* context) noexcept
{
    BoundSession& bound = *static_cast<BoundSession*>(context);
    if (!bound.notingAbandoned)
        return;
    const bool changed = bound.changes != bound.changesBeforeLine;
    try {
        bound.abandonedLines.push_back((linesAsked - 1) * 2 + (changed ? 1 : 0));
    } catch (const std::exception&) {
        bound.abandonedLost = true;
    }
}

BoundSession::BoundSession()
{
    session.watch({noteEntered, noteStored, nullptr, this});
    tarsk::FrontEndHook hook;
    hook.lineAbandoned = recordAbandonedLine;
    hook.context = this;
    session.installHook(hook);
    session.collectDiagnostics(true);
}

bool beforeInTable(const tarsk::Variable& a, const tarsk::Variable& b)
{
    return a.before(b);
}

bool beforeInMemory(const tarsk::Variable& a, const tarsk::Variable& b)
{
    return std::less<const void*>()(a.identity(), b.identity());
}

// The most variables placed one by one among the others; more are placed by walking the
// table, which takes about as long as moving every placed one that many times.
constexpr std::size_t placedOneByOne = 16;

// Puts the variables that entered among those placed, in table order. False when memory
// ran out, which leaves them to place again.
bool place(BoundSession& bound) noexcept
{
    SheetRows& sheet = bound.sheet;
    try {
        if (!sheet.enteredLost && sheet.entered.size() <= placedOneByOne) {
            for (const tarsk::Variable& variable : sheet.entered)
                sheet.placed.insert(
                    std::upper_bound(sheet.placed.begin(), sheet.placed.end(), variable, beforeInTable), variable);
        } else {
            std::vector<tarsk::Variable> rows;
            rows.reserve(bound.session.variableCount());
            bound.session.forEachVariable([&](const tarsk::Variable& variable) { rows.push_back(variable); });
            sheet.placed.swap(rows);
        }
    } catch (const std::exception&) {
        // Some may be placed already: the next placing walks the table.
        sheet.enteredLost = true;
        return false;
    }
    sheet.entered.clear();
    sheet.enteredLost = false;
    return true;
}

const char* finish(const tarsk::StringOutput& json)
{
    output = json.str();
    return output.c_str();
}

// The session over the text in the buffer; see tarsk_run.
int runInput(bool withBanner, bool noteAbandoned)
{
    BoundSession& bound = currentSession();
    bound.notingAbandoned = noteAbandoned;
    lineEnds.clear();
    bound.sheet.changed.clear();
    bound.sheet.changedLost = false;
    bound.abandonedLines.clear();
    bound.abandonedLost = false;
    bound.abandoned = false;
    linesAsked = 0;
    try {
        tarsk::StringOutput out;
        tarsk::LineInput lines(input);
        // Each request for a line marks the end of what the previous line wrote.
        const auto source = [&](tarsk::LineBuffer& line) {
            lineEnds.push_back(static_cast<std::uint32_t>(out.size()));
            ++linesAsked;
            bound.changesBeforeLine = bound.changes;
            return lines.next(line);
        };
        const tarsk::SessionEnd end = bound.session.run(source, out);
        std::vector<tarsk::Variable>& changed = bound.sheet.changed;
        std::sort(changed.begin(), changed.end(), beforeInMemory);
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        bound.abandoned = end == tarsk::SessionEnd::linesAbandoned;
        if ((end != tarsk::SessionEnd::endOfInput && !bound.abandoned) || bound.abandonedLost)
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

// A new session, empty, which the calls act on from now on; null when memory ran out.
EMSCRIPTEN_KEEPALIVE BoundSession* tarsk_new_session()
{
    try {
        current = new BoundSession();
    } catch (const std::exception&) {
        return nullptr;
    }
    return current;
}

// Makes session, one that tarsk_new_session made, the one the calls act on.
EMSCRIPTEN_KEEPALIVE void tarsk_use_session(BoundSession* session)
{
    current = session;
}

// Ends session and frees what it holds; the calls act on no session until another is
// chosen, and the next call makes one when none is.
EMSCRIPTEN_KEEPALIVE void tarsk_delete_session(BoundSession* session)
{
    if (current == session)
        current = nullptr;
    delete session;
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
EMSCRIPTEN_KEEPALIVE int tarsk_abandoned() { return currentSession().abandoned ? 1 : 0; }
// The lines that tarsk_run abandoned, as BoundSession::abandonedLines holds them, and how
// many.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tarsk_abandoned_lines()
{
    return currentSession().abandonedLines.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t tarsk_abandoned_count()
{
    return currentSession().abandonedLines.size();
}

EMSCRIPTEN_KEEPALIVE const char* tarsk_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t tarsk_output_size() { return output.size(); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tarsk_line_ends() { return lineEnds.data(); }
// Where the count of the lines the run under way has asked for is kept, for the caller to
// read after a trap.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tarsk_lines_asked() { return &linesAsked; }

// The diagnostics of the last run as JSON: [[line counted from 1, the variable whose
// formula it stands in or null, column counted from 0 in the bytes of that line or
// formula, "error" or "warning", message]...] in the order printed; null when memory ran
// out for one of them.
EMSCRIPTEN_KEEPALIVE const char* tarsk_diagnostics()
{
    const tarsk::Session& session = currentSession().session;
    tarsk::StringOutput json;
    if (!session.diagnosticsComplete()) {
        json << "null";
        return finish(json);
    }
    json << '[';
    const char* separator = "";
    for (const tarsk::Diagnostic& diagnostic : session.diagnostics()) {
        json << separator << '[';
        writeJsonNumber(json, diagnostic.line);
        json << ',';
        if (diagnostic.variable.empty())
            json << "null";
        else
            writeJsonString(json, diagnostic.variable);
        json << ',';
        writeJsonNumber(json, diagnostic.column);
        json << (diagnostic.severity() == tarsk::Severity::error ? ",\"error\"," : ",\"warning\",");
        writeJsonString(json, diagnostic.message());
        json << ']';
        separator = ",";
    }
    json << ']';
    return finish(json);
}

// Every variable as JSON, in table order: [[name, value, formula, whether it is stale]...],
// the value as a JSON number of 17 significant digits, which reads back as the same
// double (a stored value is always finite).
EMSCRIPTEN_KEEPALIVE const char* tarsk_variables()
{
    tarsk::StringOutput json;
    json.precision(17);
    json << '[';
    const char* separator = "";
    currentSession().session.forEachVariable([&](const tarsk::Variable& variable) {
        json << separator << '[';
        writeJsonString(json, variable.name());
        json << ',';
        tarsk::writeNumber(json, variable.value());
        json << ',';
        writeJsonString(json, variable.formula());
        json << (variable.isStale() ? ",true]" : ",false]");
        separator = ",";
    });
    json << ']';
    return finish(json);
}

// The sheet's counts as JSON: [variables, rows placed, variables stale]. The variables
// that entered are placed first when now is set, or when they are many against those
// placed, which keeps the cost of placing in proportion to the table however often this
// is called; fewer rows placed than variables after now tells that memory ran out.
EMSCRIPTEN_KEEPALIVE const char* tarsk_sheet(int now)
{
    BoundSession& bound = currentSession();
    const SheetRows& sheet = bound.sheet;
    if (now != 0 || sheet.enteredLost || sheet.entered.size() * 2 >= sheet.placed.size())
        place(bound);
    tarsk::StringOutput json;
    json << '[';
    writeJsonNumber(json, bound.session.variableCount());
    json << ',';
    writeJsonNumber(json, sheet.placed.size());
    json << ',';
    writeJsonNumber(json, bound.session.staleCount());
    json << ']';
    return finish(json);
}

// Up to count rows of those placed from the row first on, as JSON: [[name, value as
// printed, formula, whether it is stale, whether the last run entered or stored it]...].
EMSCRIPTEN_KEEPALIVE const char* tarsk_rows(std::size_t first, std::size_t count)
{
    const SheetRows& sheet = currentSession().sheet;
    tarsk::StringOutput json;
    json << '[';
    const std::size_t end = first >= sheet.placed.size() ? first : first + std::min(count, sheet.placed.size() - first);
    for (std::size_t i = first; i < end; ++i) {
        const tarsk::Variable& row = sheet.placed[i];
        json << (i == first ? "" : ",");
        writeJsonRow(json, row, !sheet.changedLost &&
            std::binary_search(sheet.changed.begin(), sheet.changed.end(), row, beforeInMemory));
    }
    json << ']';
    return finish(json);
}

// The index among the rows of the variable named by the buffer in any letter case, every
// variable placed first; -1 when there is none, or when memory ran out for placing it.
EMSCRIPTEN_KEEPALIVE int tarsk_row_index()
{
    BoundSession& bound = currentSession();
    const std::optional<tarsk::Variable> variable = bound.session.find(input);
    if (!variable || !place(bound))
        return -1;
    const std::vector<tarsk::Variable>& placed = bound.sheet.placed;
    return static_cast<int>(std::lower_bound(placed.begin(), placed.end(), *variable, beforeInTable) - placed.begin());
}

// The variable named by the buffer with what it reads and what reads it: {"row",
// "references", "readers"}, or null when there is none.
EMSCRIPTEN_KEEPALIVE const char* tarsk_variable()
{
    tarsk::StringOutput json;
    const std::optional<tarsk::Variable> variable = currentSession().session.find(input);
    if (!variable) {
        json << "null";
        return finish(json);
    }
    json << "{\"row\":";
    writeJsonRow(json, *variable);
    json << ",\"references\":";
    // Each name as the table keeps it, which may differ in letter case from the formula.
    JsonNames references(json);
    variable->forEachReference([&](std::string_view name) { references(name); });
    references.close();
    json << ",\"readers\":";
    JsonNames readers(json);
    variable->forEachReader([&](const tarsk::Variable& reader) { readers(reader.name()); });
    readers.close();
    json << '}';
    return finish(json);
}

// Completion of the name that ends the text in the buffer (the line up to the cursor):
// {"start": where the name begins, "count": how many stored names it may become,
// "names": the first limit of them, "common": the prefix they all share}.
EMSCRIPTEN_KEEPALIVE const char* tarsk_complete(std::size_t limit)
{
    const std::size_t start = tarsk::nameStart(input);
    const std::vector<std::string> names =
        currentSession().session.namesBeginningWith(std::string_view(input).substr(start));
    tarsk::StringOutput json;
    json << "{\"start\":";
    writeJsonNumber(json, start);
    json << ",\"count\":";
    writeJsonNumber(json, names.size());
    json << ",\"names\":";
    JsonNames shown(json);
    for (std::size_t i = 0; i < std::min(limit, names.size()); ++i)
        shown(names[i]);
    shown.close();
    json << ",\"common\":";
    writeJsonString(json, tarsk::commonNamePrefix(names));
    json << '}';
    return finish(json);
}

} // extern "C"
