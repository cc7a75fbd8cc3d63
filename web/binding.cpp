// The engine's calls for the page and for cli.mjs, compiled to WebAssembly.
//
// The caller copies its text into the buffer that tarsk_input hands out, then calls
// one of the other functions. Lines run through the console's own session over input
// held in memory, so the page and cli.mjs print what the program prints for piped input.
// The table and the completions come out as JSON; names are ASCII, and the other bytes
// of formulas pass through as they are, for the caller to decode as UTF-8.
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

#include <charconv>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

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

void writeJsonRow(tarsk::TextOutput& json, const tarsk::StoredVariable& slot)
{
    const auto& [name, entry] = slot;
    json << "{\"name\":";
    writeJsonString(json, name);
    tarsk::StringOutput value;
    value.precision(16);
    tarsk::writeNumber(value, entry.value);
    json << ",\"value\":";
    writeJsonString(json, value.view());
    json << ",\"formula\":";
    writeJsonString(json, entry.formula);
    json << ",\"references\":";
    // Each name as the table keeps it, which may differ in letter case from the formula.
    writeJsonNames(json, entry.references, [](const std::string& reference) -> std::string_view {
        const tarsk::StoredVariable* stored = tarsk::variableTable.slot(reference);
        return stored != nullptr ? std::string_view(stored->first) : reference;
    });
    json << ",\"readers\":";
    writeJsonNames(json, tarsk::readersOf(name), [](const tarsk::StoredVariable* reader) {
        return std::string_view(reader->first);
    });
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
// when the output could not be written (memory ran out).
EMSCRIPTEN_KEEPALIVE int tarsk_run(int withBanner)
{
    lineEnds.clear();
    try {
        tarsk::StringOutput out;
        tarsk::LineInput lines(input);
        // Each request for a line marks the end of what the previous line wrote.
        const auto source = [&](tarsk::LineBuffer& line) {
            lineEnds.push_back(static_cast<std::uint32_t>(out.size()));
            return lines.next(line);
        };
        if (tarsk::runSession(source, out) != tarsk::SessionEnd::endOfInput)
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

EMSCRIPTEN_KEEPALIVE const char* tarsk_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t tarsk_output_size() { return output.size(); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tarsk_line_ends() { return lineEnds.data(); }

// The table as JSON: every stored variable in table order, with its value as printed,
// its formula, the names it reads and the variables that read it.
EMSCRIPTEN_KEEPALIVE const char* tarsk_table()
{
    tarsk::StringOutput json;
    json << '[';
    const char* separator = "";
    for (const auto& slot : tarsk::variableTable) {
        json << separator;
        writeJsonRow(json, slot);
        separator = ",";
    }
    json << ']';
    return finish(json);
}

// Completion of the name that ends the text in the buffer (the line up to the cursor):
// {"start": where the name begins, "names": the stored names it may become, "common":
// the prefix they share}.
EMSCRIPTEN_KEEPALIVE const char* tarsk_complete()
{
    const std::size_t start = wordStart(input);
    const std::vector<std::string> names =
        tarsk::namesBeginningWith(std::string_view(input).substr(start));
    tarsk::StringOutput json;
    char digits[24];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, start).ptr;
    json << "{\"start\":" << std::string_view(digits, digitsEnd - digits) << ",\"names\":";
    writeJsonNames(json, names, [](const std::string& n) -> std::string_view { return n; });
    json << ",\"common\":";
    writeJsonString(json, names.empty() ? std::string_view() : commonPrefix(names));
    json << '}';
    return finish(json);
}

} // extern "C"
