// Draws the product picture of the no-session page, ze.bmp: a database
// drum beside rising bars, in a picture of 256 colours with its colour
// table (an 8-bit BMP, as the page's reader takes it). Shapes only, no
// text: the bytes are the same on every machine.
//
//   zeui_picture OUT.bmp
//
// Its refusals are numbered messages of the GUI's catalogue, as zeui's are:
// 23365 a wrong call (status 2), 23366 a file it cannot write (status 1).
#include <cstdio>
#include <string>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "zecl_command_line.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zeui_msgids.h"

int main(int argc, char** argv)
{
    std::string out;
    zecl::CommandLine commandLine("zeui_picture",
                                  "Draws the product picture of the no-session page as an 8-bit BMP file.",
                                  {"", 2, [](const std::string& detail) {
                                       zemm_signal(ZEUI_MSG_PICTURE_USAGE, detail.c_str());
                                       ZEMM_Message::DumpMessages(stderr);
                                       std::fprintf(stderr, "Run zeui_picture --help for more information.\n");
                                   }});
    commandLine.Positional("OUT.bmp", &out, "the picture file to write")
        .Footer("Exit status: 0, 1 when the file cannot be written (ZE-23366), 2 for a wrong call (ZE-23365).");
    if (const auto status = commandLine.Parse(argc, argv))
        return *status;
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A frame and a band of colour at the foot.
    p.setPen(QColor(0x30, 0x40, 0x80));
    p.drawRect(0, 0, 319, 199);
    for (int i = 0; i < 16; ++i)
        p.fillRect(1 + i * 20, 180, 20, 19, QColor::fromHsv(200 + i * 3, 120 + i * 8, 230 - i * 6));
    // The drum: a cylinder of three disks.
    const QColor side(0x20, 0xA0, 0xC0), top(0x60, 0xD0, 0xE8), line(0x10, 0x30, 0x70);
    p.setPen(line);
    p.setBrush(side);
    p.drawRect(40, 50, 100, 100);
    p.drawEllipse(40, 130, 100, 40);
    p.setPen(Qt::NoPen);
    p.drawRect(41, 51, 99, 99);
    p.setPen(line);
    for (int y : {80, 110})
        p.drawArc(40, y, 100, 40, 180 * 16, 180 * 16);
    p.setBrush(top);
    p.drawEllipse(40, 30, 100, 40);
    // The bars, each taller than the last.
    for (int i = 0; i < 5; ++i) {
        const int h = 30 + i * 22;
        p.setBrush(QColor::fromHsv(100 + i * 12, 180, 200));
        p.drawRect(170 + i * 26, 165 - h, 20, h);
    }
    p.end();
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (!indexed.save(QString::fromLocal8Bit(out.c_str()), "BMP")) {
        zemm_signal(ZEUI_MSG_PICTURE_NOT_WRITTEN, out.c_str());
        ZEMM_Message::DumpMessages(stderr);
        return 1;
    }
    return 0;
}
