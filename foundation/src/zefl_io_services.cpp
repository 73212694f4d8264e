// The workbench services of the I/O code (see zefl_io_services.h): thin
// calls into settings, the workbench and the file utilities.
#include "zefl_io_services.h"

#include "zefl_file.h"
#include "zest_string.h"
#include "zeut_msgids.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

long zefl_io_setting_long(const char* name)
{
    long value = 0;
    zeut_getenv(ZEST_String(name), &value);
    return value;
}

int zefl_io_debug_flag(char letter)
{
    return zeut_debug_flag_is_set(letter) != 0 ? 1 : 0;
}

int zefl_io_cancelled()
{
    return zeut_ctrl_c_pressed() != 0 ? 1 : 0;
}

void zefl_io_clear_cancel()
{
    zeut_clear_ctrl_c();
}

void zefl_io_progress(const ZEST_String& file, long line)
{
    zeut_wip_message(ZEUT_MSG_READING_LINE, ZEST_Arg(file), ZEST_Arg(line, "%ld"), ZEST_Arg(""), ZEST_Arg(""),
                     ZEST_Arg(""));
}

void zefl_io_construct_filename(ZEST_String& result, const ZEST_String& name, const ZEST_String& default_spec)
{
    zefl_construct_filename(result, name, default_spec, 0);
}
