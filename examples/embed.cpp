// A program that embeds tarsk: two sessions side by side, lines run into a string,
// the variables read back with their values, formulas and staleness, the diagnostics
// taken as values, and a hook that writes the output of a long line as it comes.
// Built with the engine (target tarsk_embed_example) and run by its test.
#include "language/diagnostic.h"
#include "language/frontEndHook.h"
#include "language/session.h"
#include "language/textOutput.h"

#include <cstdio>
#include <string>

namespace {

// The hook's function for output that has waited long enough: a program that writes
// to a terminal or a socket would hand on what out holds; this one counts the calls,
// which come between lines and before each formula evaluated again.
void flushWhenDue(void* context)
{
    ++*static_cast<int*>(context);
}

} // namespace

int main()
{
    tarsk::Session prices;
    tarsk::Session stock;
    prices.collectDiagnostics(true);

    tarsk::StringOutput out;
    int flushes = 0;
    tarsk::FrontEndHook hook;
    hook.flushWhenDue = flushWhenDue;
    hook.context = &flushes;
    prices.installHook(hook);

    prices.run("net = 100\ntax = net * rate\nrate = 0.2\n", out);
    stock.run("net = 3\n", out);
    std::fputs(out.str().c_str(), stdout);

    // Each session has its own variables: prices' net is 100, stock's is 3.
    prices.forEachVariable([](const tarsk::Variable& variable) {
        std::printf("%.*s = %g (%.*s)%s\n", static_cast<int>(variable.name().size()),
                    variable.name().data(), variable.value(),
                    static_cast<int>(variable.formula().size()), variable.formula().data(),
                    variable.isStale() ? ", stale" : "");
    });
    std::printf("stock: net = %g\n", stock.find("net")->value());

    // The warning of the second line, where rate was not defined yet, as a value.
    for (const tarsk::Diagnostic& diagnostic : prices.diagnostics())
        std::printf("line %zu, column %zu: %s: %s\n", diagnostic.line, diagnostic.column,
                    diagnostic.severity() == tarsk::Severity::error ? "error" : "warning",
                    diagnostic.message().c_str());
    std::printf("asked to flush %d times\n", flushes);
    return 0;
}
