// main of every widget test program: the environment, one QApplication with
// the suite's style and font, and Qt warnings turned into test failures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QStyleFactory>

#include "ze_scratch_dir.h"

namespace {

// The one message of the offscreen platform that says nothing about us.
const char kOffscreenNoise[] = "This plugin does not support propagateSizeHints()";

void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    if (text == QLatin1String(kOffscreenNoise))
        return;
    ADD_FAILURE() << "Qt " << (type == QtWarningMsg ? "warning" : "error") << ": " << text.toStdString();
    if (type == QtFatalMsg)
        std::abort();
}

}  // namespace

int main(int argc, char** argv)
{
    // Test discovery runs the program without the tests' environment: the
    // program sets what it needs itself.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_SCALE_FACTOR", "1", 1);
    // A private runtime directory (0700, as Qt wants) unless one is given.
    std::unique_ptr<ZeScratchDir> runtimeDir;
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        runtimeDir = std::make_unique<ZeScratchDir>("zeqtui-runtime-");
        setenv("XDG_RUNTIME_DIR", runtimeDir->Path().c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    qInstallMessageHandler(onQtMessage);
    int status = 1;
    {
        QApplication app(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        const QFontInfo font(QApplication::font());
        if (font.family() != QLatin1String("DejaVu Sans") || font.pointSize() != 9) {
            std::fprintf(stderr, "zeqtui_test: the font DejaVu Sans 9 pt is not installed (got %s %d pt)\n",
                         qPrintable(font.family()), font.pointSize());
        } else {
            status = RUN_ALL_TESTS();
        }
    }
    return status;
}
