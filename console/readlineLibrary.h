// GNU readline, opened when the line editor starts instead of linked into the program.
//
// Most starts of tarsk run a piped script and never edit a line, yet loading readline
// and its terminal library made each of them about a third slower. So the program opens
// the shared library only when both standard streams are terminals, and the line editor
// reaches each function and variable of readline it uses through the address found
// there: after this header it includes console/readlineNames.h, which makes every name
// of the list below stand for what its address points at, so that the editor's code
// reads as a program linked with readline does. A name missing from the list does not
// link, as the program is not linked with readline at all.
#pragma once

#include <cstdio>

#include <readline/history.h>
#include <readline/readline.h>

// Every name of readline that the line editor uses.
#define TARSK_READLINE_ENTRIES(entry)                                                   \
    entry(add_history) entry(history_base) entry(history_get) entry(history_length)     \
    entry(readline) entry(rl_attempted_completion_function)                             \
    entry(rl_attempted_completion_over) entry(rl_basic_word_break_characters)           \
    entry(rl_bind_keyseq_in_map) entry(rl_catch_signals) entry(rl_change_environment)   \
    entry(rl_check_signals) entry(rl_cleanup_after_signal)                              \
    entry(rl_clear_pending_input) entry(rl_completer_word_break_characters)             \
    entry(rl_completion_entry_function) entry(rl_completion_matches) entry(rl_crlf)     \
    entry(rl_deprep_term_function) entry(rl_deprep_terminal)                            \
    entry(rl_echo_signal_char) entry(rl_end) entry(rl_get_keymap_by_name)               \
    entry(rl_get_screen_size) entry(rl_getc_function) entry(rl_initialize)              \
    entry(rl_input_available_hook) entry(rl_instream) entry(rl_outstream)               \
    entry(rl_pending_signal) entry(rl_persistent_signal_handlers) entry(rl_point)       \
    entry(rl_readline_name) entry(rl_readline_state) entry(rl_set_screen_size)          \
    entry(rl_sort_completion_matches) entry(rl_variable_bind) entry(stifle_history)     \
    entry(using_history) entry(rl_backward_word) entry(rl_backward_kill_word)         \
    entry(rl_kill_text) entry(rl_line_buffer) entry(rl_mark) entry(rl_editing_mode)    \
    entry(rl_ding) entry(rl_vi_next_word) entry(rl_vi_end_word) entry(rl_vi_complete)   \
    entry(rl_vi_match) entry(rl_free_undo_list) entry(where_history)                 \
    entry(rl_get_previous_history) entry(rl_get_next_history) entry(rl_last_func)       \
    entry(rl_history_search_backward) entry(rl_history_search_forward)                  \
    entry(rl_history_substr_search_backward) entry(rl_history_substr_search_forward)    \
    entry(rl_forward_word) entry(rl_kill_word) entry(rl_upcase_word)                    \
    entry(rl_downcase_word) entry(rl_capitalize_word) entry(rl_end_of_history)          \
    entry(rl_noninc_forward_search) entry(rl_noninc_reverse_search)                     \
    TARSK_READLINE_ENTRIES_SINCE_8_1(entry)

// Names that readline has had since 8.1.
#if RL_READLINE_VERSION >= 0x0801
#define TARSK_READLINE_ENTRIES_SINCE_8_1(entry) entry(rl_newline) entry(rl_operate_and_get_next)
#else
#define TARSK_READLINE_ENTRIES_SINCE_8_1(entry)
#endif

namespace tarsk {

// The address of each entry, as the library that loadReadline opened has it.
struct ReadlineEntries {
#define TARSK_READLINE_ADDRESS(name) decltype(&::name) name = nullptr;
    TARSK_READLINE_ENTRIES(TARSK_READLINE_ADDRESS)
#undef TARSK_READLINE_ADDRESS
};

// Filled by loadReadline; all null until it succeeded.
inline ReadlineEntries readlineEntries;

// The shared library of the readline whose headers the program was built with.
#define TARSK_READLINE_STRING(text) #text
#define TARSK_READLINE_SONAME(major) "libreadline.so." TARSK_READLINE_STRING(major)
inline constexpr char readlineLibrary[] = TARSK_READLINE_SONAME(RL_VERSION_MAJOR);

// Opens library and finds every entry in it: null when it did, otherwise the loader's
// reason, such as "libreadline.so.8: cannot open shared object file: No such file or
// directory". readlineEntries changes only when every entry was found.
const char* loadReadline(const char* library);

} // namespace tarsk
