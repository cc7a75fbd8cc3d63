#include "console/editorEnvironment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Last: readline's names, reached through the library opened at run time.
#include "console/readlineNames.h"

namespace tarsk {

namespace {

// ----- the init file ---------------------------------------------------------------

// Far beyond the one or two levels of a real configuration (a user's file that
// includes the system's).
constexpr int deepestInclude = 16;
constexpr int mostFiles = 64;

// readline's tilde expansion: ~ and ~/ are the home directory, ~name/ that user's.
std::string expanded(const std::string& path)
{
    if (path.empty() || path[0] != '~')
        return path;
    const std::size_t slash = path.find('/');
    const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const char* home = nullptr;
    if (user.empty()) {
        home = std::getenv("HOME");
    } else if (const passwd* entry = ::getpwnam(user.c_str())) {
        home = entry->pw_dir;
    }
    if (home == nullptr)
        return path;
    return home + (slash == std::string::npos ? std::string() : path.substr(slash));
}

// The text after "$include" and the blanks that follow it, which readline takes as the
// name of the file to include, or empty when the line is no $include.
std::string includedName(const std::string& line)
{
    static constexpr char blanks[] = " \t";
    static constexpr char directive[] = "$include";
    const std::size_t start = line.find_first_not_of(blanks);
    if (start == std::string::npos || line.compare(start, sizeof directive - 1, directive) != 0)
        return {};
    const std::size_t end = start + sizeof directive - 1;
    if (end < line.size() && line[end] != ' ' && line[end] != '\t')
        return {};
    const std::size_t name = line.find_first_not_of(blanks, end);
    return name == std::string::npos ? std::string() : line.substr(name);
}

// What the file holds, as far as it can be read.
std::string contents(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
        text.append(chunk, static_cast<std::size_t>(got > 0 ? got : 0));
    ::close(fd);
    return text;
}

struct InitFileWalk {
    int filesRead = 0;
    const char* fault = nullptr;
};

// Follows every $include, also those an $if would leave out, as readline could read
// any of them; false, with the fault noted, at the first that goes beyond the bounds.
bool withinBounds(const std::string& name, int depth, InitFileWalk& walk)
{
    if (depth > deepestInclude) {
        walk.fault = "it includes files more than 16 levels deep";
        return false;
    }
    if (++walk.filesRead > mostFiles) {
        walk.fault = "it includes more than 64 files";
        return false;
    }
    const std::string path = expanded(name);
    struct stat status {};
    // readline reads nothing of a file it cannot open, and nothing of /dev/null.
    if (::stat(path.c_str(), &status) != 0 || S_ISCHR(status.st_mode))
        return true;
    if (!S_ISREG(status.st_mode)) {
        walk.fault = "an init file it names is not a file";
        return false;
    }
    const std::string text = contents(path);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string included = includedName(text.substr(start, end - start));
        if (!included.empty() && !withinBounds(included, depth + 1, walk))
            return false;
        start = end + 1;
    }
    return true;
}

// The file readline reads first: INPUTRC, else ~/.inputrc, else /etc/inputrc.
std::string initFile()
{
    const char* named = std::getenv("INPUTRC");
    if (named != nullptr && *named != '\0')
        return named;
    const std::string own = expanded("~/.inputrc");
    struct stat status {};
    return ::stat(own.c_str(), &status) == 0 ? own : "/etc/inputrc";
}

void boundInitFile()
{
    const std::string file = initFile();
    InitFileWalk walk;
    if (withinBounds(file, 0, walk))
        return;
    std::fprintf(stderr, "tarsk: line editing leaves out the init file %s: %s\n", file.c_str(),
                 walk.fault);
    ::setenv("INPUTRC", "/dev/null", 1);
}

// ----- the window's size -----------------------------------------------------------

// The largest size a terminal can report (struct winsize holds unsigned shorts).
constexpr long largestScreen = 65535;

void dropSizeBeyondBound(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return;
    errno = 0;
    const long size = std::strtol(value, nullptr, 10);
    if (errno == ERANGE || size > largestScreen)
        ::unsetenv(name);
}

void boundSizeNames()
{
    winsize size{};
    if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        return;
    dropSizeBeyondBound("COLUMNS");
    dropSizeBeyondBound("LINES");
}

} // namespace

void boundEditorEnvironment()
{
    boundInitFile();
    boundSizeNames();
}

void boundScreenSize() noexcept
{
    int rows = 0;
    int columns = 0;
    rl_get_screen_size(&rows, &columns);
    if (rows > largestScreen || columns > largestScreen)
        rl_set_screen_size(rows > largestScreen ? largestScreen : rows,
                           columns > largestScreen ? largestScreen : columns);
}

} // namespace tarsk
