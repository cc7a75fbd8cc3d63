// Sessions are values: two in one process keep their own variables, their own budget of
// passes and their own hook, whatever the other one does between their lines.
#include "language/session.h"
#include "language/textOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarsk {
namespace {

// The output of text run through session, without the banner.
std::string run(Session& session, std::string_view text)
{
    StringOutput out;
    LineInput input(text);
    EXPECT_EQ(session.run(input, out), SessionEnd::endOfInput);
    const std::string output = out.str();
    return output.substr(output.find("\n\n") + 2);
}

TEST(Session, TwoSessionsKeepTheirOwnVariables)
{
    Session first;
    Session second;
    EXPECT_EQ(run(first, "x=1\ny=x+1\n"), ">> x= 1\n\n>> y= 2\n\n");
    EXPECT_EQ(run(second, "x=10\n"), ">> x= 10\n\n");
    EXPECT_EQ(run(first, "x=2\n!\n"), ">> x= 2\n>> y= 3\n\nx\t2 (x=2)\ny\t3 (y=x+1)\n\n");
    EXPECT_EQ(run(second, "!\ny\n"),
              "x\t10 (x=10)\n\ny.. y not defined (set to 0.0)\n>> = 0\n\n");
    EXPECT_EQ(first.namesBeginningWith(""), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(second.namesBeginningWith(""), (std::vector<std::string>{"x", "y"}));
    Session third;
    EXPECT_EQ(run(third, "!\n"), "no variable found (try a-z)\n\n");
}

// A chain longer than the budget, in each session while the other is part way through
// its own: each refuses its own eleventh pass and no other.
TEST(Session, EachSessionHasItsOwnBudgetOfPasses)
{
    std::string chain = "a0=1\n";
    for (int i = 1; i <= 12; ++i)
        chain += "a" + std::to_string(i) + "=a" + std::to_string(i - 1) + "\n";
    Session first;
    Session second;
    run(first, chain);
    run(second, chain);
    const std::string refused = run(first, "a0=2\n");
    EXPECT_EQ(run(second, "a0=2\n"), refused);
    EXPECT_NE(refused.find("stopped: more than 10 recursive calls"), std::string::npos);
    EXPECT_EQ(run(first, "a12\n"), ">> = 1\n\n");
}

// The hook of one session is asked for its lines only.
TEST(Session, EachSessionAsksItsOwnHook)
{
    struct Asked {
        int stops = 0;
        int flushes = 0;
    };
    Asked firstAsked;
    Asked secondAsked;
    auto hookOf = [](Asked& asked, bool stop) {
        FrontEndHook hook;
        hook.stopRequested = stop ? [](void* context) noexcept {
            ++static_cast<Asked*>(context)->stops;
            return true;
        } : [](void* context) noexcept {
            ++static_cast<Asked*>(context)->stops;
            return false;
        };
        hook.flushWhenDue = [](void* context) { ++static_cast<Asked*>(context)->flushes; };
        hook.context = &asked;
        return hook;
    };
    Session first;
    Session second;
    first.installHook(hookOf(firstAsked, true));
    second.installHook(hookOf(secondAsked, false));
    EXPECT_EQ(run(first, "x=1\n"), ">> x= 1\ninterrupted\n\n");
    EXPECT_EQ(firstAsked.stops, 1);
    EXPECT_EQ(firstAsked.flushes, 1);
    EXPECT_EQ(run(second, "x=1\ny=x\nx=2\n"), ">> x= 1\n\n>> y= 1\n\n>> x= 2\n>> y= 2\n\n");
    EXPECT_EQ(secondAsked.stops, 4);
    EXPECT_EQ(secondAsked.flushes, 4);
    EXPECT_EQ(firstAsked.stops, 1);
}

struct Expected {
    std::size_t line;
    std::string variable;
    std::size_t column;
    Severity severity;
    std::string message;
    bool operator==(const Expected&) const = default;
};

std::vector<Expected> diagnosticsOf(const Session& session)
{
    std::vector<Expected> found;
    for (const Diagnostic& d : session.diagnostics())
        found.push_back({d.line, d.variable, d.column, d.severity(), d.message()});
    return found;
}

// Each diagnostic of a run comes as a value: its line in the run, the variable whose
// formula it stands in (none for the typed line), its column in that text, its severity
// and its message; the printed output is the same whether they are collected or not.
TEST(Session, DiagnosticsComeAsValuesOfTheLastRun)
{
    const std::string text = "x=1\n"
                             "y = x+zz\n"
                             "3 4\n"
                             "w=1/q\n"
                             "(1\n" +
                             std::string(1100, '1') +
                             "\n"
                             "q=0\n"
                             "1e\n";
    Session quiet;
    Session collecting;
    collecting.collectDiagnostics(true);
    EXPECT_EQ(run(collecting, text), run(quiet, text));
    EXPECT_TRUE(quiet.diagnostics().empty());
    constexpr Severity error = Severity::error;
    constexpr Severity warning = Severity::warning;
    const std::vector<Expected> expected = {
        {2, "", 6, warning, "zz not defined (set to 0.0)"},
        {3, "", 2, error, "end of input expected"},
        {4, "", 4, warning, "q not defined (set to 0.0)"},
        {4, "", 5, warning, "floating point overflow (=DBL_MAX)"},
        {5, "", 0, error, "closing ')' missing"},
        {6, "", 0, error, "line too long (more than 1047 characters)"},
        {7, "w", 5, warning, "floating point overflow (=DBL_MAX)"},
        {8, "", 2, error, "exponent without digits"},
    };
    EXPECT_EQ(diagnosticsOf(collecting), expected);
    EXPECT_TRUE(collecting.diagnosticsComplete());
    run(collecting, "x\n");
    EXPECT_TRUE(collecting.diagnostics().empty());
}

// The refused pass is a warning at the start of the formula whose store made it.
TEST(Session, ARefusedPassIsAWarningOfTheFormulaThatMadeIt)
{
    std::string chain;
    for (int i = 1; i <= 12; ++i)
        chain += "a" + std::to_string(i) + "=a" + std::to_string(i - 1) + "\n";
    Session session;
    session.collectDiagnostics(true);
    run(session, "a0=1\n" + chain);
    EXPECT_TRUE(session.diagnostics().empty());
    run(session, "a0=2\n");
    EXPECT_EQ(diagnosticsOf(session), (std::vector<Expected>{
                                          {1, "a10", 0, Severity::warning,
                                           "stopped: more than 10 recursive calls"}}));
}

// The variables as a program that embeds tarsk reads them: by name in any letter case,
// in the order of names, with what each reads and what reads it, and the changes of a
// run as they happen.
TEST(Session, VariablesAreReadThroughThePublicView)
{
    Session session;
    std::vector<std::string> seen;
    VariableWatcher watcher;
    watcher.entered = [](void* context, Variable variable) noexcept {
        static_cast<std::vector<std::string>*>(context)->push_back("+" + std::string(variable.name()));
    };
    watcher.stored = [](void* context, Variable variable) noexcept {
        static_cast<std::vector<std::string>*>(context)->push_back("=" + std::string(variable.name()));
    };
    watcher.context = &seen;
    session.watch(watcher);
    StringOutput out;
    session.run("Total = Price*qty\nprice=2\n", out);
    EXPECT_EQ(seen, (std::vector<std::string>{"+Price", "+qty", "+Total", "=Total", "=Price",
                                              "=Total"}));
    EXPECT_EQ(session.variableCount(), 3u);
    const std::optional<Variable> total = session.find("TOTAL");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->name(), "Total");
    EXPECT_EQ(total->formula(), "Total = Price*qty");
    EXPECT_EQ(total->value(), 0.0);
    EXPECT_FALSE(total->isStale());
    std::vector<std::string_view> references;
    total->forEachReference([&](std::string_view name) { references.push_back(name); });
    EXPECT_EQ(references, (std::vector<std::string_view>{"Price", "qty"}));
    const std::optional<Variable> price = session.find("price");
    ASSERT_TRUE(price);
    EXPECT_EQ(price->formula(), "price=2");
    std::vector<Variable> readers;
    price->forEachReader([&](const Variable& reader) { readers.push_back(reader); });
    EXPECT_EQ(readers, std::vector<Variable>{*total});
    EXPECT_TRUE(price->before(*total));
    std::vector<std::string_view> order;
    session.forEachVariable([&](const Variable& variable) { order.push_back(variable.name()); });
    EXPECT_EQ(order, (std::vector<std::string_view>{"Price", "qty", "Total"}));
    EXPECT_EQ(session.after(*price)->name(), "qty");
    EXPECT_FALSE(session.after(*total));
    EXPECT_FALSE(session.find("nothing"));
}

} // namespace
} // namespace tarsk
