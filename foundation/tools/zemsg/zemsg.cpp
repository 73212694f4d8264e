// zemsg <id> [argument ...]: prints the message line of numbered message id
// ("ZE-07029: File /tmp/missing.txt does not exist.") with up to five
// arguments, formatted from the message catalogue beside libzeut.so. Exit
// status 0 when the message was printed, 1 when the catalogue has no text for
// it or cannot be read, 2 for a bad command line.
#include <cstdio>
#include <cstdlib>

#include "zemm_message.h"
#include "zest_string.h"
#include "zetx_catalogue.h"
#include "zeut_msgids.h"

namespace {

// Prints the pending messages on the standard error stream.
int Fail(int status)
{
    ZEMM_Message::DumpMessages(stderr);
    return status;
}

bool ParseId(const char* text, long& id)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    id = std::strtol(text, &end, 10);
    return *end == '\0' && id > 0 && id <= 99999;
}

}  // namespace

int main(int argc, char** argv)
{
    if (ZETX_Catalogue::Text(ZEUT_MSG_ZEMSG_USAGE) == nullptr) {
        std::fprintf(stderr, "zemsg: cannot read the message catalogue %s\n", ZETX_Catalogue::Path());
        return 1;
    }
    if (argc < 2 || argc > 2 + ZEMM_Message::kMaxArgs) {
        ZEMM_Message::InitSignal(ZEUT_MSG_ZEMSG_USAGE);
        return Fail(2);
    }
    long id = 0;
    if (!ParseId(argv[1], id)) {
        ZEMM_Message* m = ZEMM_Message::NewMessage(ZEUT_MSG_NOT_A_MESSAGE_ID);
        m->AddArg(argv[1]);
        m->Signal();
        return Fail(2);
    }
    if (ZETX_Catalogue::Text(id) == nullptr) {
        ZEMM_Message* m = ZEMM_Message::NewMessage(ZEUT_MSG_NO_TEXT);
        m->AddArg(id);
        m->AddArg(ZETX_Catalogue::Path());
        m->Signal();
        return Fail(1);
    }
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    for (int i = 2; i < argc; ++i)
        m->AddArg(argv[i]);
    m->Signal();
    ZEMM_Message::DumpMessages(stdout);
    return 0;
}
