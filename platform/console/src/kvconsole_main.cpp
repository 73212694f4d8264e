// The kvconsole program: one distribution task hosted as the management
// console hosts it (see kvconsole.h). The command line is read before the
// application is made, so that --help and a wrong call need no display, and
// a missing display is said before Qt would end the process.
#include <QApplication>

#include "kvconsole.h"

int main(int argc, char** argv)
{
    kvconsole::Arguments arguments;
    if (const auto status = kvconsole::ParseArguments(argc, argv, arguments))
        return *status;
    if (const auto status = kvconsole::PrepareDisplay(arguments))
        return *status;
    QApplication application(argc, argv);
    return kvconsole::Main(arguments);
}
