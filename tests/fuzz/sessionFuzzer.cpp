// A whole session per input: the fuzzer's bytes are the lines of standard input.
//
// Each input runs through a fresh session's loop, that of the program itself, with an
// empty table, with the output collected in a string. Besides crashes and sanitizer reports,
// a run stops the fuzzer when the session or the table breaks a rule that holds for
// every input: the banner comes first, every line ends in exactly one empty line, no
// NUL reaches the output, a stored variable's formula assigns that very variable and
// its value is finite, and the same input always gives the same output.
#include "language/lineInput.h"
#include "language/primitives.h"
#include "language/propagation.h"
#include "language/references.h"
#include "language/session.h"
#include "language/textOutput.h"
#include "table/variableTable.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view banner =
    "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \n"
    "print statement !, or just expression e.g. 3*(5+x)\n"
    "\n";

void require(bool holds, const char* rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "session rule broken: %s\n", rule);
    std::abort();
}

// Lines as the reader splits them: a last line without a line feed counts too.
std::size_t countLines(std::string_view input)
{
    std::size_t lines = 0;
    for (const char c : input)
        lines += c == '\n';
    return lines + (!input.empty() && input.back() != '\n');
}

// No line that tarsk writes for a statement is empty, so the empty lines are the one
// after the banner and one after each line of input.
std::size_t countEmptyLines(std::string_view output)
{
    std::size_t empty = 0;
    for (std::size_t i = 1; i < output.size(); ++i)
        empty += output[i] == '\n' && output[i - 1] == '\n';
    return empty;
}

// A formula is the whole line that assigned the variable: blanks, its name, blanks, '='.
bool assignsItself(const std::string& key, const tarsk::FormulaText& formula)
{
    const char* cursor = formula.c_str();
    tarsk::skipSpace(cursor, nullptr);
    const char* const start = cursor;
    if (!tarsk::scanIdentifier(cursor, nullptr))
        return false;
    if (tarsk::compareNames(key, std::string_view(start, cursor - start)) != 0)
        return false;
    tarsk::skipSpace(cursor, nullptr);
    return *cursor == '=';
}

void checkTable(const tarsk::VariableTable& table)
{
    for (const auto& [key, entry] : table) {
        const char* cursor = key.c_str();
        require(tarsk::scanIdentifier(cursor, nullptr) && *cursor == '\0', "every key is a name");
        if (entry.formula.empty()) {
            require(entry.value == 0.0 && entry.references.empty(),
                    "a variable that only a reference created is 0 and reads nothing");
        } else {
            require(assignsItself(key, entry.formula), "a formula assigns its own variable");
            require(std::isfinite(entry.value), "a stored value is finite");
        }
    }
}

// The output of a fresh session over input, whose table is checked after it.
std::string runOnce(std::string_view input)
{
    tarsk::Session session;
    tarsk::StringOutput out;
    tarsk::LineInput lines(input);
    require(session.run(lines, out) == tarsk::SessionEnd::endOfInput,
            "a session in memory ends at the end of its input");
    require(tarsk::stateOf(session).propagationCount == 0, "the budget of passes is reset after every line");
    checkTable(tarsk::stateOf(session).table);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string output = runOnce(input);
    require(output.starts_with(banner), "the banner comes first");
    require(countEmptyLines(output) == 1 + countLines(input), "every line ends in one empty line");
    require(output.find('\0') == std::string::npos, "no NUL is written");
    require(output.size() == banner.size() || output.ends_with("\n\n"),
            "the output ends with an empty line");
    require(runOnce(input) == output, "the same input gives the same output");
    return 0;
}
