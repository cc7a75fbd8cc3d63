#include "console/editorKeys.h"

#include "console/wordStart.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <wchar.h>
#include <new>
#include <string>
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

// ----- searching the history for the text before the point --------------------------

// readline's history-search-backward and -forward (Page Up, Page Down) and their
// substring forms, at a line of the history, throw away the line saved when the history
// was entered (the one being typed, with its undo list); readline's next move up then
// stores the current line's undo list both in the history and in a new saved line, and
// frees it with that saved line, while the history keeps it. Undoing that line, or
// readline giving it back its old text when the line ends, then used freed memory, and
// freed it again (Ctrl-P, Ctrl-A, Ctrl-K, Page Up, Enter, Ctrl-P, Enter). These commands
// do what readline's do with its moves through the history alone, which keep the saved
// line: each goes to the nearest line in that direction that holds the searched text
// (at its start, or anywhere) and differs from the line shown, the point after that
// text. The text is the one before the point when the first of a run of searches began;
// without text they move one line, as readline's do. Forward past the last match, the
// line being typed comes back.
enum class Match { start, anywhere };

// The text searched for by the current run of searches.
std::string searchedText;

// Where the searched text ends in line, or npos.
std::size_t matchEnd(std::string_view line, Match match)
{
    const bool atStart = line.substr(0, searchedText.size()) == searchedText;
    const std::size_t at =
        match == Match::start ? (atStart ? 0 : line.npos) : line.find(searchedText);
    return at == line.npos ? at : at + searchedText.size();
}

// One step to the nearest line in direction (-1 older, 1 newer) that matches; false
// where none does.
bool searchStep(Match match, int direction)
{
    const int here = where_history();
    const std::string_view shown(rl_line_buffer, static_cast<std::size_t>(rl_end));
    for (int at = here + direction; at >= 0 && at < history_length; at += direction) {
        const HIST_ENTRY* entry = history_get(history_base + at);
        if (entry == nullptr || entry->line == nullptr || shown == entry->line)
            continue;
        const std::size_t end = matchEnd(entry->line, match);
        if (end == std::string_view::npos)
            continue;
        if (direction < 0)
            rl_get_previous_history(here - at, 0);
        else
            rl_get_next_history(at - here, 0);
        rl_point = std::min(static_cast<int>(end), rl_end);
        rl_mark = rl_end;
        return true;
    }
    if (direction < 0 || here >= history_length)
        return false;
    rl_get_next_history(history_length - here, 0);
    rl_point = std::min(static_cast<int>(searchedText.size()), rl_end);
    return true;
}

template <Match match, int direction>
int searchHistory(int count, int key);

bool continuesASearch()
{
    return rl_last_func == searchHistory<Match::start, -1> ||
           rl_last_func == searchHistory<Match::start, 1> ||
           rl_last_func == searchHistory<Match::anywhere, -1> ||
           rl_last_func == searchHistory<Match::anywhere, 1>;
}

template <Match match, int direction>
int searchHistory(int count, int key)
{
    if (count < 0)
        return searchHistory<match, -direction>(-count, key);
    // No exception may cross readline's C code: without memory, no search.
    try {
        if (!continuesASearch())
            searchedText.assign(rl_line_buffer, static_cast<std::size_t>(rl_point));
    } catch (const std::bad_alloc&) {
        rl_ding();
        return 0;
    }
    if (searchedText.empty())
        return direction < 0 ? rl_get_previous_history(count, key)
                             : rl_get_next_history(count, key);
    for (; count > 0; --count) {
        if (!searchStep(match, direction)) {
            rl_ding();
            break;
        }
    }
    return 0;
}

// readline's non-incremental searches (Meta-P, Meta-N), which read the searched text on
// a line of their own, at a line of the history likewise lose the saved line when they
// find nothing: the line being typed comes back, but readline stays at that line of the
// history, and moving on frees an undo list that the history keeps. They start from the
// line being typed instead, which readline's moves give back first.
template <int direction>
int searchFromTheTypedLine(int count, int key)
{
    if (where_history() < history_length)
        rl_end_of_history(0, key);
    return direction < 0 ? rl_noninc_reverse_search(count, key)
                         : rl_noninc_forward_search(count, key);
}

// ----- commands that step over characters readline cannot step over ---------------

// Whether the line holds bytes that are no character of the locale's encoding, or a
// character that it cannot print (of no width, as U+05FB, which no script has).
bool lineHasStrayBytes()
{
    std::mbstate_t state{};
    const char* at = rl_line_buffer;
    const char* const end = at + rl_end;
    while (at < end) {
        wchar_t character = 0;
        const std::size_t length =
            std::mbrtowc(&character, at, static_cast<std::size_t>(end - at), &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2))
            return true;
        if (length > 1 && ::wcwidth(character) < 0)
            return true;
        at += length == 0 ? 1 : length;
    }
    return false;
}

// readline's commands that step forward over characters loop for ever on a line that
// ends with bytes that are no character (0xfe 0x8a in UTF-8), or that holds a character
// that cannot be printed: its step onto such a character leaves the cursor where it was.
// Ctrl-C cannot stop them. They are the vi commands that move by words (w, W, e, E, and
// the completions \, *, =, which end the word first) or to the matching bracket (%), and
// the emacs commands that move forward by words (forward-word, and kill-word and the
// case changes, which move as it does). On a line with such bytes they ring the bell.
enum class Stepping {
    viNextWord,
    viEndWord,
    viComplete,
    viMatch,
    forwardWord,
    killWord,
    upcaseWord,
    downcaseWord,
    capitalizeWord
};

template <Stepping command>
int guardedStepping(int count, int key)
{
    if (lineHasStrayBytes()) {
        rl_ding();
        return 0;
    }
    switch (command) {
    case Stepping::viNextWord:
        return rl_vi_next_word(count, key);
    case Stepping::viEndWord:
        return rl_vi_end_word(count, key);
    case Stepping::viComplete:
        return rl_vi_complete(count, key);
    case Stepping::viMatch:
        return rl_vi_match(count, key);
    case Stepping::forwardWord:
        return rl_forward_word(count, key);
    case Stepping::killWord:
        return rl_kill_word(count, key);
    case Stepping::upcaseWord:
        return rl_upcase_word(count, key);
    case Stepping::downcaseWord:
        return rl_downcase_word(count, key);
    case Stepping::capitalizeWord:
        return rl_capitalize_word(count, key);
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
    if (function == rl_history_search_backward)
        return searchHistory<Match::start, -1>;
    if (function == rl_history_search_forward)
        return searchHistory<Match::start, 1>;
    if (function == rl_history_substr_search_backward)
        return searchHistory<Match::anywhere, -1>;
    if (function == rl_history_substr_search_forward)
        return searchHistory<Match::anywhere, 1>;
    if (function == rl_noninc_reverse_search)
        return searchFromTheTypedLine<-1>;
    if (function == rl_noninc_forward_search)
        return searchFromTheTypedLine<1>;
    if (function == rl_vi_next_word)
        return guardedStepping<Stepping::viNextWord>;
    if (function == rl_vi_end_word)
        return guardedStepping<Stepping::viEndWord>;
    if (function == rl_vi_complete)
        return guardedStepping<Stepping::viComplete>;
    if (function == rl_vi_match)
        return guardedStepping<Stepping::viMatch>;
    if (function == rl_forward_word)
        return guardedStepping<Stepping::forwardWord>;
    if (function == rl_kill_word)
        return guardedStepping<Stepping::killWord>;
    if (function == rl_upcase_word)
        return guardedStepping<Stepping::upcaseWord>;
    if (function == rl_downcase_word)
        return guardedStepping<Stepping::downcaseWord>;
    if (function == rl_capitalize_word)
        return guardedStepping<Stepping::capitalizeWord>;
    return nullptr;
}

// Every key of map, and of the maps of its prefixes, bound to readline's backward-word,
// backward-kill-word, operate-and-get-next, its searches of the history for the text
// before the point or one of the stepping commands above is bound to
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
