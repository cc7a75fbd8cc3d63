#include "console/readlineLibrary.h"

#include <dlfcn.h>

namespace tarsk {

namespace {

// The address of one entry of the open library into found; false when it has none.
template <typename Address>
bool find(void* library, const char* name, Address& found)
{
    found = reinterpret_cast<Address>(dlsym(library, name));
    return found != nullptr;
}

} // namespace

const char* loadReadline(const char* library)
{
    // Every call of readline and its terminal library bound now: a library that lacks
    // one fails to open here, where the line editor is turned off with a notice, not
    // at the call. Binding them as they are first made, through the loader's
    // trampoline, measured no quicker.
    void* opened = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr)
        return dlerror();
    ReadlineEntries found;
#define TARSK_READLINE_FIND(name)                                                          \
    if (!find(opened, #name, found.name))                                                 \
        return dlerror();
    TARSK_READLINE_ENTRIES(TARSK_READLINE_FIND)
#undef TARSK_READLINE_FIND
    // The library stays open for the rest of the run, like a library linked in.
    readlineEntries = found;
    return nullptr;
}

} // namespace tarsk
