// The workbench services that channels, the preprocessor and the parser
// engine use: settings, debug letters, the cancel flag, progress messages and
// file-name construction. One seam, so that the I/O code names each service
// once. Private to the library.
#pragma once

class ZEST_String;

// The setting name read as an integer; 0 when it is not set. Text that is no
// integer signals 7038 and throws ZEEX_Exception 7038.
long zefl_io_setting_long(const char* name);
// Nonzero when the debug letter is set.
int zefl_io_debug_flag(char letter);
// The user's cancel request: nonzero while set; clearing drops it.
int zefl_io_cancelled();
void zefl_io_clear_cancel();
// Progress message 23074 for line `line` of the file `file`; may throw the
// cancel warning.
void zefl_io_progress(const ZEST_String& file, long line);
// The full name of the file name completed from default_spec (setting
// references expanded); the file must exist, else 7029 is signalled with
// the name and ZEEX_FileError 7029 thrown.
void zefl_io_construct_filename(ZEST_String& result, const ZEST_String& name, const ZEST_String& default_spec);
