#include "console/commandLine.h"

#include <cstring>

#ifndef TARSK_VERSION
#error "TARSK_VERSION names the version of the project (CMakeLists.txt)"
#endif

namespace tarsk {

const char usageText[] =
    "Usage: tarsk [-h | --help | -V | --version]\n"
    "\n"
    "tarsk is an interactive formula calculator with stored formulas. It reads one\n"
    "statement per line from standard input (the keyboard, or a file: tarsk < file)\n"
    "and writes results, listings and diagnostics to standard output:\n"
    "  3*(5+x)   prints the value of an expression\n"
    "  x=3/0     stores x with its formula; every formula that reads x runs again\n"
    "  !         lists the variables a to z; ! x lists x, ! a - c a range of names\n"
    "The end of input ends the session; at a terminal, Ctrl-D on an empty line.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and the licence and exit\n"
    "Any other argument is ignored.\n"
    "\n"
    "Everything else is in the manual page: man tarsk\n";

// The licence of the program as built: the sources are under the MIT licence, but a
// program that loads GNU readline is a whole that only the GPL lets one distribute.
const char versionText[] =
    "tarsk " TARSK_VERSION "\n"
    "Copyright (C) 2026 The tarsk developers\n"
#ifdef TARSK_LINE_EDITOR_READLINE
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This build loads GNU readline; tarsk's own sources are under the MIT licence.\n"
#else
    "License MIT: the MIT licence <https://spdx.org/licenses/MIT.html>.\n"
    "This build has no line editor.\n"
#endif
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

namespace {

bool isArgument(const char* argument, const char* shortForm, const char* longForm)
{
    return std::strcmp(argument, shortForm) == 0 || std::strcmp(argument, longForm) == 0;
}

// Bytes that a shell takes as they are, so that a name made of them needs no quotes.
bool isPlainByte(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || std::strchr("%+,-./:=@_", byte) != nullptr;
}

// A control byte would act on a terminal: it is written in caret notation, as the
// excerpts of diagnostics are.
void appendByte(std::string& text, char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code == 0x7f) {
        text += '^';
        text += static_cast<char>(code ^ 0x40);
    } else {
        text += byte;
    }
}

// The argument between single quotes; a quote inside is closed, escaped and reopened.
void appendQuoted(std::string& text, const char* argument)
{
    text += '\'';
    for (const char* at = argument; *at != '\0'; ++at) {
        if (*at == '\'')
            text += "'\\''";
        else
            appendByte(text, *at);
    }
    text += '\'';
}

void appendShellWord(std::string& text, const char* argument)
{
    bool plain = *argument != '\0';
    for (const char* at = argument; *at != '\0'; ++at)
        plain = plain && isPlainByte(*at);
    if (plain)
        text += argument;
    else
        appendQuoted(text, argument);
}

// The file to show in the hint: the first argument that does not look like an option.
const char* likelyFile(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            return argv[i];
    }
    return nullptr;
}

} // namespace

CommandLineRequest readCommandLine(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        if (isArgument(argv[i], "-h", "--help"))
            return CommandLineRequest::help;
        if (isArgument(argv[i], "-V", "--version"))
            return CommandLineRequest::version;
    }
    return CommandLineRequest::session;
}

std::string ignoredArgumentsNotice(int argc, const char* const* argv)
{
    if (argc < 2)
        return {};
    std::string notice = "tarsk: arguments are ignored:";
    for (int i = 1; i < argc; ++i) {
        notice += ' ';
        appendQuoted(notice, argv[i]);
    }
    notice += "; to run a file: tarsk < ";
    const char* file = likelyFile(argc, argv);
    if (file != nullptr)
        appendShellWord(notice, file);
    else
        notice += "file";
    notice += '\n';
    return notice;
}

} // namespace tarsk
