// Opening readline at run time: a library that is not there, or that lacks one of the
// names the line editor uses, is refused with the loader's reason and leaves every
// address null, so that the program reads the terminal without the line editor; the
// library the program was built for gives every address.
#ifdef TARSK_LINE_EDITOR_READLINE
#include "console/readlineLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace {

TEST(ReadlineLibrary, RefusesWhatItCannotUseAndFindsEveryNameInReadline)
{
    struct Refused {
        const char* library;
        const char* reason; // part of the loader's message
    };
    const Refused refused[] = {
        {"libtarsk-no-such-library.so.8", "libtarsk-no-such-library.so.8"},
        // The math library is there, but has none of readline's names.
        {"libm.so.6", "add_history"},
    };
    for (const Refused& library : refused) {
        SCOPED_TRACE(library.library);
        const char* failure = tarsk::loadReadline(library.library);
        ASSERT_NE(failure, nullptr);
        EXPECT_NE(std::string(failure).find(library.reason), std::string::npos) << failure;
        EXPECT_EQ(tarsk::readlineEntries.readline, nullptr);
        EXPECT_EQ(tarsk::readlineEntries.history_length, nullptr);
    }

    void* installed = dlopen(tarsk::readlineLibrary, RTLD_LAZY);
    if (installed == nullptr)
        GTEST_SKIP() << tarsk::readlineLibrary << " is not installed";
    dlclose(installed);
    EXPECT_EQ(tarsk::loadReadline(tarsk::readlineLibrary), nullptr);
    EXPECT_NE(tarsk::readlineEntries.readline, nullptr);
    EXPECT_NE(tarsk::readlineEntries.history_length, nullptr);
}

} // namespace
#endif
