#include "console/editorKeys.h"

#include <cstdio>

// Last: readline's names, reached through the library opened at run time.
#include "console/readlineNames.h"

namespace tarsk {

namespace {

int doNothing(int, int)
{
    return 0;
}

// The keymaps that readline's editing modes start from.
constexpr const char* modeKeymaps[] = {"emacs", "vi-insert", "vi-command"};

} // namespace

void adjustKeyBindings() noexcept
{
    for (const char* name : modeKeymaps) {
        if (Keymap map = rl_get_keymap_by_name(name)) {
            rl_bind_keyseq_in_map("\033[200~", doNothing, map);
            rl_bind_keyseq_in_map("\033[201~", doNothing, map);
        }
    }
}

} // namespace tarsk
