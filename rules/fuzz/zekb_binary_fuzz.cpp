// Fuzz target of the binary rule file reader: every input is read as a whole
// binary rule file (header, directory, every tree) and must either decode
// or fail with the engine's numbered error, never crash, hang or leak.
// Built with clang's libFuzzer when clang is installed (rules/CMakeLists.txt).
#include <cstddef>
#include <cstdint>

#include "zeex_exception.h"
#include "zekb_rules_internal.h"
#include "zemm_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        zekb::Check_binary_image(data, size, "fuzz input");
    } catch (const ZEEX_Exception&) { }
    ZEMM_Message::Purge();
    return 0;
}
