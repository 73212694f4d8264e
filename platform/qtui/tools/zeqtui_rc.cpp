// Build-time tool of the dialog layer: checks one resource folder, draws its
// bitmaps and writes the Qt resource file that rcc compiles into a program
// or a data-only library.
//
//   zeqtui_rc PREFIX SOURCE-DIR OUTPUT-DIR
//
// PREFIX is the resource prefix (":/zeres"). SOURCE-DIR holds dialogs.json,
// menus.json, accelerators.json, strings.tsv, bitmaps.tsv and icons.tsv
// (any of them). OUTPUT-DIR receives bitmaps/<id>.bmp (16 colours, 4 bits a
// pixel), bitmaps/<id>@2x.png, icons/<id>-<w>x<h>.bmp and resources.qrc. A
// bad file stops the tool with a numbered message naming the file and the
// place in it, and exit status 1.
#include <cstdio>
#include <string>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include "zecl_command_line.h"
#include "zeqtui_error.h"
#include "zeqtui_pictures.h"
#include "zeqtui_resources.h"

namespace {

QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;"));
}

// Writes `bytes` unless the file already holds them (keeps rcc's inputs'
// times when nothing changed).
bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return true;
    old.close();
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

int run(const QString& prefix, const QString& source, const QString& output)
{
    const auto set = zeqtui::ResourceSet::parse(source);
    QStringList entries;
    for (const char* name :
         {"dialogs.json", "menus.json", "accelerators.json", "strings.tsv", "bitmaps.tsv", "icons.tsv"}) {
        const QString path = source + QLatin1Char('/') + QLatin1String(name);
        if (QFile::exists(path))
            entries << QStringLiteral("<file alias=\"%1\">%2</file>").arg(QLatin1String(name), escaped(path));
    }
    // Draws one picture into output/<alias> and lists it.
    auto picture = [&](const zeqtui::BitmapDef& def, int scale, const QString& alias) {
        const QString path = output + QLatin1Char('/') + alias;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool bmp = alias.endsWith(QLatin1String(".bmp"));
        if (!zeqtui::drawBitmap(def, scale).save(&buffer, bmp ? "BMP" : "PNG") || !writeIfChanged(path, bytes)) {
            std::fprintf(stderr, "zeqtui_rc: cannot write %s\n", qPrintable(path));
            return false;
        }
        entries << QStringLiteral("<file alias=\"%1\">%2</file>").arg(alias, escaped(path));
        return true;
    };
    for (const auto& [id, def] : set->bitmaps)
        if (!picture(def, 1, QStringLiteral("bitmaps/%1.bmp").arg(id)) ||
            !picture(def, 2, QStringLiteral("bitmaps/%1@2x.png").arg(id)))
            return 1;
    for (const auto& [id, icon] : set->icons)
        for (const QSize& size : icon.sizes)
            if (!picture(icon.bitmapAt(size), 1,
                         QStringLiteral("icons/%1-%2x%3.bmp").arg(id).arg(size.width()).arg(size.height())))
                return 1;
    QString qrc;
    QTextStream out(&qrc);
    QString bare = prefix;
    if (bare.startsWith(QLatin1Char(':')))
        bare.remove(0, 1);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"" << escaped(bare) << "\">\n";
    for (const QString& entry : entries)
        out << entry << '\n';
    out << "</qresource>\n</RCC>\n";
    out.flush();
    if (!writeIfChanged(output + QStringLiteral("/resources.qrc"), qrc.toUtf8())) {
        std::fprintf(stderr, "zeqtui_rc: cannot write %s/resources.qrc\n", qPrintable(output));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string prefix, source, output;
    zecl::CommandLine line("zeqtui_rc",
                           "Checks one resource folder, draws its bitmaps and writes the Qt resource file that rcc "
                           "compiles.",
                           {"ZEQTUI_RC-1", 2});
    line.Positional("PREFIX", &prefix, "the resource prefix (\":/zeres\")")
        .Positional("SOURCE-DIR", &source, "the resource folder")
        .Positional("OUTPUT-DIR", &output, "where the bitmaps and resources.qrc go")
        .Footer("Exit status: 0, 1 for a bad resource file (a QTUI- message), 2 for a wrong call.");
    if (const auto status = line.Parse(argc, argv))
        return *status;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        return run(QString::fromLocal8Bit(prefix.c_str()), QString::fromLocal8Bit(source.c_str()),
                   QString::fromLocal8Bit(output.c_str()));
    } catch (const zeqtui::Error& e) {
        std::fprintf(stderr, "zeqtui_rc: %s\n", e.what());
        return 1;
    }
}
