#include "console/editorKeys.h"

#include "console/wordStart.h"

#include <cstdio>
#include <cwchar>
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

// ----- vi commands over bytes that are no character ---------------------------------

// Whether the line holds bytes that are no character of the locale's encoding.
bool lineHasStrayBytes()
{
    std::mbstate_t state{};
    const char* at = rl_line_buffer;
    const char* const end = at + rl_end;
    while (at < end) {
        const std::size_t length = std::mbrlen(at, static_cast<std::size_t>(end - at), &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2))
            return true;
        at += length == 0 ? 1 : length;
    }
    return false;
}

// readline's vi commands that move by words (w, W, e, E, and the completions \, *, =,
// which end the word first) or to the matching bracket (%) loop for ever on a line that
// ends with bytes that are no character, as 0xfe 0x8a in UTF-8; Ctrl-C cannot stop them.
// On a line with such bytes they ring the bell instead.
enum class ViCommand { nextWord, endWord, complete, match };

template <ViCommand command>
int guardedViCommand(int count, int key)
{
    if (lineHasStrayBytes()) {
        rl_ding();
        return 0;
    }
    switch (command) {
    case ViCommand::nextWord:
        return rl_vi_next_word(count, key);
    case ViCommand::endWord:
        return rl_vi_end_word(count, key);
    case ViCommand::complete:
        return rl_vi_complete(count, key);
    case ViCommand::match:
        return rl_vi_match(count, key);
    }
    return 0;
}

// The command that replaces readline's function, or null.
rl_command_func_t* replacement(rl_command_func_t* function)
{
    if (function == nullptr)
        return nullptr;
    if (function == rl_backward_word)
        return backwardWord;
    if (function == rl_backward_kill_word)
        return backwardKillWord;
    if (function == operateAndGetNext())
        return enterLine();
    if (function == rl_vi_next_word)
        return guardedViCommand<ViCommand::nextWord>;
    if (function == rl_vi_end_word)
        return guardedViCommand<ViCommand::endWord>;
    if (function == rl_vi_complete)
        return guardedViCommand<ViCommand::complete>;
    if (function == rl_vi_match)
        return guardedViCommand<ViCommand::match>;
    return nullptr;
}

// Every key of map, and of the maps of its prefixes, bound to readline's backward-word,
// backward-kill-word, operate-and-get-next or one of the vi commands above is bound to
// the command that replaces it instead. A prefix's map is never a map above it, but the
// depth is bounded all the same.
void replaceCommands(Keymap map, int depth)
{
    for (int key = 0; key < KEYMAP_SIZE; ++key) {
        KEYMAP_ENTRY& entry = map[key];
        if (entry.type == ISKMAP && entry.function != nullptr && depth < 8)
            replaceCommands(reinterpret_cast<Keymap>(entry.function), depth + 1);
        else if (rl_command_func_t* command = replacement(entry.function);
                 entry.type == ISFUNC && command != nullptr)
            entry.function = command;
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
