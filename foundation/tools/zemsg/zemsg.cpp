// zemsg <id> [argument ...]: prints the message line of numbered message id
// ("ZE-07029: File /tmp/missing.txt does not exist.") with up to five
// arguments, formatted from the message catalogue beside libzeut.so. Exit
// status 0 when the message was printed, 1 when the catalogue has no text for
// it or cannot be read, 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zecl_command_line.h"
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
    std::string idText;
    std::vector<std::string> arguments;
    zecl::CommandLine line("zemsg", "Prints the message line of a numbered message with its arguments.",
                           {"", 2, [](const std::string& detail) {
                                std::fprintf(stderr, "zemsg: %s\n", detail.c_str());
                                ZEMM_Message::InitSignal(ZEUT_MSG_ZEMSG_USAGE);
                                ZEMM_Message::DumpMessages(stderr);
                            }});
    line.Positional("ID", &idText, "the message id")
        .Rest("ARGUMENT", &arguments, "the message's arguments (after \"--\" when one begins with \"-\")")
        .Footer("Exit status: 0 when the message was printed, 1 when the catalogue has no text for it or cannot "
                "be read, 2 for a wrong call.");
    if (const auto status = line.Parse(argc, argv))
        return *status;
    if (arguments.size() > static_cast<std::size_t>(ZEMM_Message::kMaxArgs)) {
        ZEMM_Message::InitSignal(ZEUT_MSG_ZEMSG_USAGE);
        return Fail(2);
    }
    long id = 0;
    if (!ParseId(idText.c_str(), id)) {
        ZEMM_Message* m = ZEMM_Message::NewMessage(ZEUT_MSG_NOT_A_MESSAGE_ID);
        m->AddArg(idText.c_str());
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
    for (const std::string& argument : arguments)
        m->AddArg(argument.c_str());
    m->Signal();
    ZEMM_Message::DumpMessages(stdout);
    return 0;
}
