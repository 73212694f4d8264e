// The kvconsole program: one distribution task hosted as the management
// console hosts it (see kvconsole.h).
#include <QApplication>

#include "kvconsole.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return kvconsole::Main(argc, argv);
}
