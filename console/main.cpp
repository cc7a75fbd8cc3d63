// The tarsk program: a console loop over standard input and standard output.
#include "console/lineInput.h"
#include "console/output.h"
#include "console/session.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <unistd.h>

namespace {

int stopOnFailure(const char* what, int error)
{
    std::fprintf(stderr, "tarsk: %s error: %s\n", what, std::strerror(error));
    return 1;
}

} // namespace

int main()
{
    tarsk::FileOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    tarsk::LineInput input(STDIN_FILENO, out);
    switch (tarsk::runSession(input, out)) {
    case tarsk::SessionEnd::readFailed:
        return stopOnFailure("read", input.failure());
    case tarsk::SessionEnd::writeFailed:
        return stopOnFailure("write", standardOutput.failure());
    case tarsk::SessionEnd::endOfInput:
        break;
    }
    return 0;
}
