// The catalogue of diagnostics, and a diagnostic as a value.
//
// Every message the engine reports on a line is here, once: its id, its text and
// whether it is an error, which ends the evaluation of its text, or a warning, after
// which evaluation goes on with a substitute. Only "not defined" has a subject, the
// name, which its message begins with. A front end that shows diagnostics other than as
// printed rows (the page's marks) takes them as values from its session instead of
// reading the rows back.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace tarsk {

enum class Severity { error, warning };

enum class DiagnosticId {
    endOfInputExpected,
    operandExpected,
    nestedTooDeeply,
    closingBracketMissing,
    numberTooLong,
    numberWithoutDigits,
    exponentWithoutDigits,
    lineTooLong,
    notDefined,
    fractionalPowerOfNegative,
    notANumber,
    underflow,
    overflow,
    passesRefused,
};

struct DiagnosticKind {
    DiagnosticId id;
    std::string_view text;
    Severity severity;
};

// In the order of DiagnosticId.
inline constexpr DiagnosticKind diagnosticCatalogue[] = {
    {DiagnosticId::endOfInputExpected, "end of input expected", Severity::error},
    {DiagnosticId::operandExpected, "identifier, number or '(' expected", Severity::error},
    {DiagnosticId::nestedTooDeeply, "expression nested too deeply", Severity::error},
    {DiagnosticId::closingBracketMissing, "closing ')' missing", Severity::error},
    {DiagnosticId::numberTooLong, "number too long", Severity::error},
    {DiagnosticId::numberWithoutDigits, "number without digits", Severity::error},
    {DiagnosticId::exponentWithoutDigits, "exponent without digits", Severity::error},
    {DiagnosticId::lineTooLong, "line too long (more than 1047 characters)", Severity::error},
    {DiagnosticId::notDefined, " not defined (set to 0.0)", Severity::warning},
    {DiagnosticId::fractionalPowerOfNegative, "sqrt of negative value illegal", Severity::warning},
    {DiagnosticId::notANumber, "result is not a number", Severity::warning},
    {DiagnosticId::underflow, "floating point underflow (=-DBL_MAX)", Severity::warning},
    {DiagnosticId::overflow, "floating point overflow (=DBL_MAX)", Severity::warning},
    // Printed as a row of its own, without a column or an excerpt.
    {DiagnosticId::passesRefused, "stopped: more than 10 recursive calls", Severity::warning},
};

constexpr const DiagnosticKind& kindOf(DiagnosticId id)
{
    return diagnosticCatalogue[static_cast<std::size_t>(id)];
}

constexpr bool catalogueInOrder()
{
    for (std::size_t i = 0; i < std::size(diagnosticCatalogue); ++i)
        if (static_cast<std::size_t>(diagnosticCatalogue[i].id) != i)
            return false;
    return std::size(diagnosticCatalogue) == static_cast<std::size_t>(DiagnosticId::passesRefused) + 1;
}
static_assert(catalogueInOrder(), "every id has its entry, in the order of the ids");

// One diagnostic of a run: the line of the run it came from (counted from 1), the
// variable whose stored formula it stands in (empty for the typed line), its column
// (counted from 0 in the bytes of that line or formula), which one it is and its subject.
struct Diagnostic {
    std::size_t line = 0;
    std::string variable;
    std::size_t column = 0;
    DiagnosticId id = DiagnosticId::endOfInputExpected;
    std::string subject;

    Severity severity() const { return kindOf(id).severity; }

    // The message as printed after the excerpt.
    std::string message() const
    {
        std::string text = subject;
        text += kindOf(id).text;
        return text;
    }
};

} // namespace tarsk
