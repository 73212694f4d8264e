// The process-wide workbench: start-up of a program that uses the library
// (start log, debug letters, library directory check, handlers for memory
// exhaustion, exit and interrupt, product registration), the cancel protocol
// (cancel flag, cancel callbacks, disable count, interrupt handler), progress
// messages and the refresh callback through which a GUI shows progress and
// pumps its events during long synchronous work, exit callbacks, registered
// products and the loading of language resource libraries.
//
// Cancel: the SIGINT handler only records the interrupt. The next poll
// (zeut_poll_ctrl_c, zeut_ctrl_c_pressed, zeut_wip_message, zeut_refresh)
// delivers it while cancel is not disabled: the innermost cancel callback
// runs and the cancel flag is set. While cancel is disabled the interrupt
// stays pending, so it is neither lost nor fatal. Long work sees the flag at
// its next progress message or refresh, which throws ZEEX_Warning 7011; the
// caller that reports the cancellation clears the flag.
//
// Everything here belongs to the one thread that does the work.
#pragma once

#include <csignal>
#include <cstdint>

#include "zest_string.h"

using zeut_progress_fn = void (*)(const ZEST_String& text);
using zeut_refresh_fn = void (*)(void* data);
using zeut_callback_fn = void (*)();
using zeut_error_fn = void (*)(const ZEST_String& text);

// One registered product.
struct zeut_product {
    uint32_t bit;  // 1 << the product's index
    ZEST_String display;  // "Corvan Tunivar"
    ZEST_String code;  // "ZE"
    ZEST_String version;  // "1.2.0"
};

// Most products, cancel callbacks and exit callbacks kept.
constexpr int ZEUT_MAX_PRODUCTS = 3;
constexpr int ZEUT_MAX_CTRLC_CALLBACKS = 20;
constexpr int ZEUT_MAX_EXIT_CALLBACKS = 10;

// The workbench environment.
struct wb_env_struct {
    int32_t reserved1 = 0;
    // Progress messages go out while it is not 0; the refresh callback runs
    // while it is greater than 0.
    int32_t progress_count = 0;
    // 1 when the user asked to cancel.
    int32_t cancel_flag = 0;
    int32_t reserved2 = 0;
    zeut_progress_fn progress = nullptr;
    zeut_refresh_fn refresh = nullptr;
    zeut_product* products[ZEUT_MAX_PRODUCTS] = {nullptr, nullptr, nullptr};
    ZEST_String debug_flags;
    // Workbench name followed by "1.2.0": the product's settings key.
    ZEST_String product_key;
};

// ---- Start-up and products.

// Starts the workbench of program `name` ("TUNIVAR"):
// - the product key becomes name + "1.2.0";
// - the start log (setting startlog, default "zestart.log") is written anew,
//   its owner's alone (mode 0600); when it cannot be created, message 7144
//   with the name, ": " and the system's reason go to `error` (or the
//   standard error stream) and the process exits with status 1. A symbolic
//   link at its name, a file with another name as well, another user's file
//   and anything but a file are never written through: the reason is then
//   message 7820;
// - the workbench is reset, the debug letters read (setting debug_flags),
//   the library directory checked (setting cvnqel_zelib), the handlers for
//   memory exhaustion (ZEEX_VirtualMemoryError 7091), process exit (the exit
//   callbacks) and SIGINT installed, and the product "Corvan Tunivar" 1.2.0
//   code "ZE" registered, each step noted in the log.
// A failure in these steps (an empty cvnqel_zelib above all) is logged with
// the pending messages and ends in ZEEX_Error 7026.
void zeut_init_workbench(const ZEST_String& name, zeut_error_fn error = nullptr);
// Pushes the settings the base types use into them, since they read none
// themselves: the string and list-entry cache sizes (string_cache_size,
// list_cache_size; missing or not a number: no cache) and the message
// catalogue of the national-language context's language (the shipped "us"
// one when that language has none or the setting is no symbol). Called by
// zeut_init_workbench; a program or test that does not start the workbench
// calls it first thing (the cache sizes take effect only before the caches
// are used).
void zeut_apply_settings();
// Appends a product (at most ZEUT_MAX_PRODUCTS; further ones are ignored).
void zeut_register_product(const ZEST_String& display, const ZEST_String& version, const ZEST_String& code);
// 1 when a registered product has that code, else 0.
int32_t zeut_installed(const ZEST_String& code);
// The last registered product; null when none is.
const zeut_product* zeut_last_product();
// The live workbench environment.
wb_env_struct* zeut_get_environment();
// Copies every field of env into the workbench's own. Product records the
// workbench held that env does not hold are deleted.
void zeut_set_environment(const wb_env_struct* env);
// Appends an exit callback, run at process exit in registration order (at
// most ZEUT_MAX_EXIT_CALLBACKS; further ones are ignored).
void zeut_register_exit(zeut_callback_fn callback);
// Replaces the debug letters / 1 when the letter is among them.
void zeut_set_debug_flags(const ZEST_String& flags);
int32_t zeut_debug_flag_is_set(char letter);
// The library directory read at start-up (ends in "/"); empty before.
const ZEST_String& zeut_library_directory();

// ---- Cancel.

// The cancel flag (after delivering a pending interrupt).
int32_t zeut_ctrl_c_pressed();
// Cancel flag 0.
void zeut_clear_ctrl_c();
// Calls the innermost cancel callback (when there is one), then sets the
// cancel flag.
void zeut_set_ctrl_c();
// Pushes / pops a cancel callback (at most ZEUT_MAX_CTRLC_CALLBACKS; further
// pushes are ignored; a pop of an empty stack does nothing).
void zeut_set_ctrlc_callback(zeut_callback_fn callback);
void zeut_restore_ctrlc_callback();
// Cancel-disable count + 1 / - 1 (never below 0).
void zeut_disable_ctrl_c();
void zeut_enable_ctrl_c();
// Delivers a pending interrupt when cancel is not disabled (see above) and
// returns the cancel flag. For loops that poll without progress messages.
int32_t zeut_poll_ctrl_c();
// A flag that is non-zero while an interrupt has arrived with cancel enabled
// and has not yet been delivered as the cancel flag. Read-only for the
// caller; the database layer hands it to the call interface so that a
// running statement stops (and is then reported as the cancel, 7011).
const volatile sig_atomic_t* zeut_statement_stop_flag();
// Installs the SIGINT handler (zeut_init_workbench does it too).
void zeut_install_interrupt_handler();

// ---- Progress.

// Installs the progress callback and sets the progress count to 1.
void zeut_set_wip(zeut_progress_fn callback);
// Installs the refresh callback.
void zeut_set_refresh(zeut_refresh_fn callback);
// When progress is on (count not 0 and a callback installed): formats
// message id (or the pattern) with the arguments, hands the text to the
// progress callback and throws ZEEX_Warning 7011 when the user has
// cancelled and cancel is not disabled. When progress is off it does nothing
// and never throws.
void zeut_wip_message(long id, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                      const ZEST_Arg& a3 = ZEST_Arg(), const ZEST_Arg& a4 = ZEST_Arg(),
                      const ZEST_Arg& a5 = ZEST_Arg());
void zeut_wip_message(const ZEST_String& pattern, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                      const ZEST_Arg& a3 = ZEST_Arg(), const ZEST_Arg& a4 = ZEST_Arg(),
                      const ZEST_Arg& a5 = ZEST_Arg());
// Progress count - 1 / + 1 (0 when no progress callback is installed).
void zeut_save_wip();
void zeut_restore_wip();
// 1 when the progress count is greater than 0 and a callback is installed.
int32_t zeut_wip_is_enabled();
// Calls the refresh callback (with null) when the progress count is greater
// than 0, then throws ZEEX_Warning 7011 when the user has cancelled and
// cancel is not disabled.
void zeut_refresh();

// ---- Resource libraries.

// Shows a message to the user; with ask nonzero it is a question answered
// OK (nonzero) or Cancel (0). The GUI installs its message box.
using zeut_message_box_fn = int (*)(const ZEST_String& text, int ask);
// Installs the message box; null restores the default (the standard error
// stream; a question is asked on the terminal, and answered OK when there is
// none). Returns the previous one.
zeut_message_box_fn zeut_set_message_box(zeut_message_box_fn box);
// Loads the language resource library base + language (empty language: the
// language symbol of the national-language context) from the library
// directory (the setting cvnqel_zelib, which must be an absolute path, else
// the real directory of this library) as lib<base+language in lower
// case>.so. The language must be two ASCII letters (either case) and the
// base only letters, digits and "_"; anything else is refused before any
// library is opened. Returns the library's handle. When it
// cannot be loaded the reason is shown (message 7096); for a language other
// than US the user is asked (message 7156) whether to load the US library
// instead; a refusal, or a missing US library, ends the process with exit
// status 1.
void* zeut_load_resource_dll(const ZEST_String& base, ZEST_String language);
