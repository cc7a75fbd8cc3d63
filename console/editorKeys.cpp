#include "console/editorKeys.h"

#include "console/wordStart.h"

#include <cstdio>
#include <string_view>

// Last: readline's names, reached through the library opened at run time.
#include "console/readlineNames.h"

namespace tarsk {

namespace {

int doNothing(int, int)
{
    return 0;
}

// ----- moving back by words ---------------------------------------------------------

// backward-word, each word found in one pass (console/wordStart.h); a count below zero
// moves forward, as readline's own does.
int backwardWord(int count, int key)
{
    if (count < 0)
        return rl_backward_word(count, key);
    const std::string_view line(rl_line_buffer, static_cast<std::size_t>(rl_end));
    for (; count > 0 && rl_point > 0; --count)
        rl_point = static_cast<int>(wordStartBefore(line, static_cast<std::size_t>(rl_point)));
    return 0;
}

// backward-kill-word over the same words: the text killed, the mark where it was in
// emacs mode, as readline's own has it.
int backwardKillWord(int count, int key)
{
    if (count < 0)
        return rl_backward_kill_word(count, key);
    const int end = rl_point;
    backwardWord(count, key);
    if (rl_point != end)
        rl_kill_text(end, rl_point);
    if (rl_editing_mode == 1)
        rl_mark = rl_point;
    return 0;
}

// ----- operate-and-get-next ----------------------------------------------------------

// readline's operate-and-get-next (Ctrl-O) frees memory twice once a line of the history
// has been edited and left (Ctrl-P, a key, Page Down, Ctrl-P, Ctrl-O: "free(): double
// free detected"), which ends tarsk: its keys enter the line as Enter does instead.
rl_command_func_t* operateAndGetNext() noexcept
{
#if RL_READLINE_VERSION >= 0x0801
    return rl_operate_and_get_next;
#else
    return nullptr;
#endif
}

rl_command_func_t* enterLine() noexcept
{
#if RL_READLINE_VERSION >= 0x0801
    return rl_newline;
#else
    return nullptr;
#endif
}

// Every key of map, and of the maps of its prefixes, bound to readline's backward-word,
// backward-kill-word or operate-and-get-next is bound to the command above instead. A
// prefix's map is never a map above it, but the depth is bounded all the same.
void replaceCommands(Keymap map, int depth)
{
    for (int key = 0; key < KEYMAP_SIZE; ++key) {
        KEYMAP_ENTRY& entry = map[key];
        if (entry.type == ISKMAP && entry.function != nullptr && depth < 8)
            replaceCommands(reinterpret_cast<Keymap>(entry.function), depth + 1);
        else if (entry.type == ISFUNC && entry.function == rl_backward_word)
            entry.function = backwardWord;
        else if (entry.type == ISFUNC && entry.function == rl_backward_kill_word)
            entry.function = backwardKillWord;
        else if (entry.type == ISFUNC && entry.function != nullptr &&
                 entry.function == operateAndGetNext())
            entry.function = enterLine();
    }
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
            replaceCommands(map, 0);
        }
    }
}

} // namespace tarsk
