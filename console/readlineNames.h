// Makes each name of readline that the line editor uses stand for what its address,
// found by loadReadline, points at: rl_crlf() calls the library's function and
// rl_outstream = stdout sets the library's variable. Included once, by the line editor,
// after every other header, since it renames what readline's headers declare.
#pragma once

#include "console/readlineLibrary.h"

// Each entry in this list needs the parentheses: rl_crlf() becomes (*address)(), whereas without
// them the call would bind before the star. The member name inside its own macro isn't expanded
// again, so the replacement stops there. The address is null until loadReadline succeeds, so no
// name here may be used earlier.
#define add_history (*tarsk::readlineEntries.add_history)
// History offsets start at this base, not at 0: with a limit of 3, adding a fourth line moves it
// from 1 to 2, and history_get then accepts 2 to 4.
#define history_base (*tarsk::readlineEntries.history_base)
#define history_get (*tarsk::readlineEntries.history_get)
#define history_length (*tarsk::readlineEntries.history_length)
// The variable is itself a function pointer, so its entry is a pointer to a pointer; one
// dereference gives something assignable.
#define rl_attempted_completion_function (*tarsk::readlineEntries.rl_attempted_completion_function)
#define rl_attempted_completion_over (*tarsk::readlineEntries.rl_attempted_completion_over)
#define rl_basic_word_break_characters (*tarsk::readlineEntries.rl_basic_word_break_characters)
#define rl_callback_handler_install (*tarsk::readlineEntries.rl_callback_handler_install)
#define rl_callback_handler_remove (*tarsk::readlineEntries.rl_callback_handler_remove)
#define rl_callback_read_char (*tarsk::readlineEntries.rl_callback_read_char)
#define rl_callback_sigcleanup (*tarsk::readlineEntries.rl_callback_sigcleanup)
#define rl_change_environment (*tarsk::readlineEntries.rl_change_environment)
#define rl_check_signals (*tarsk::readlineEntries.rl_check_signals)
#define rl_clear_pending_input (*tarsk::readlineEntries.rl_clear_pending_input)
#define rl_completer_word_break_characters \
    (*tarsk::readlineEntries.rl_completer_word_break_characters)
#define rl_completion_entry_function (*tarsk::readlineEntries.rl_completion_entry_function)
#define rl_completion_matches (*tarsk::readlineEntries.rl_completion_matches)
#define rl_crlf (*tarsk::readlineEntries.rl_crlf)
#define rl_deprep_term_function (*tarsk::readlineEntries.rl_deprep_term_function)
#define rl_deprep_terminal (*tarsk::readlineEntries.rl_deprep_terminal)
#define rl_free_line_state (*tarsk::readlineEntries.rl_free_line_state)
#define rl_getc_function (*tarsk::readlineEntries.rl_getc_function)
#define rl_initialize (*tarsk::readlineEntries.rl_initialize)
#define rl_input_available_hook (*tarsk::readlineEntries.rl_input_available_hook)
#define rl_instream (*tarsk::readlineEntries.rl_instream)
#define rl_outstream (*tarsk::readlineEntries.rl_outstream)
#define rl_pending_signal (*tarsk::readlineEntries.rl_pending_signal)
#define rl_persistent_signal_handlers (*tarsk::readlineEntries.rl_persistent_signal_handlers)
#define rl_readline_name (*tarsk::readlineEntries.rl_readline_name)
// RL_ISSTATE and its siblings in readline.h expand where they are used, so they reach the
// library's variable through this macro too.
#define rl_readline_state (*tarsk::readlineEntries.rl_readline_state)
#define rl_sort_completion_matches (*tarsk::readlineEntries.rl_sort_completion_matches)
#define rl_variable_bind (*tarsk::readlineEntries.rl_variable_bind)
#define stifle_history (*tarsk::readlineEntries.stifle_history)
// A new name needs both a macro here and an entry in TARSK_READLINE_ENTRIES: without the entry the
// member doesn't exist, and without the macro the plain name doesn't link.
#define using_history (*tarsk::readlineEntries.using_history)
