// Bitmaps drawn at build time: sizes, 16 colours at 4 bits a pixel, the
// @2x pictures, the same bytes on every drawing, strips and image lists with
// their mask colour transparent.
#include <QBuffer>
#include <QFile>
#include <QImage>

#include "zeqtui_catalogue.h"
#include "zeqtui_pictures.h"
#include "zeqtui_test.h"

namespace zeqtui {
namespace {

// Compares the sample bitmaps stored in the resources with what the catalogue hands out and with a
// fresh drawing. The tests look at sizes at scale 1 and 2, the BMP header, single pixels and
// transparency, and the strips, image lists and icons made from the pictures. Each test makes its
// own Catalogue on this prefix, so they share no state and can run in any order.
const QString kSamples = QStringLiteral(":/qtui-samples");

QByteArray resourceBytes(const QString& name)
{
    // A file that cannot be opened fails the test and gives an empty array, so a caller has to
    // check the size before it indexes the bytes.
    QFile file(kSamples + QStringLiteral("/bitmaps/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

TEST(QtUiBitmaps, EveryBitmapHasItsSizeSixteenColoursAndATwiceAsLargePicture)
{
    Catalogue cat(kSamples);
    const std::pair<int, QSize> sizes[] = {{300, {16, 15}}, {301, {48, 15}}, {302, {30, 30}},
                                           {303, {10, 13}}, {304, {16, 15}}, {305, {16, 15}}};
    for (const auto& [id, size] : sizes) {
        const QPixmap one = cat.pixmap(id);
        EXPECT_EQ(one.size(), size) << id;
        const QPixmap two = cat.pixmap(id, 2.0);
        // The picture for scale 2 has twice the pixels each way but keeps its logical size: bitmap
        // 300 is 32 x 30 pixels and still counts as 16 x 15 in a layout.
        EXPECT_EQ(two.size(), size * 2) << id;
        EXPECT_EQ(two.deviceIndependentSize().toSize(), size) << id;
        const QByteArray bmp = resourceBytes(QStringLiteral("%1.bmp").arg(id));
        // Must stop the test when it fails, because byte 28 is read below. In the BMP format that
        // is the low byte of the bits per pixel, and 4 bits allow 16 colours.
        ASSERT_GT(bmp.size(), 30);
        EXPECT_EQ(bmp.left(2), "BM");
        EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(bmp[28])), 4) << id << ": 4 bits a pixel";
        EXPECT_LE(test::distinctColours(one.toImage()), 16) << id;
        EXPECT_LE(test::distinctColours(two.toImage()), 16) << id;
    }
}

TEST(QtUiBitmaps, DrawingTwiceGivesTheBytesTheBuildMade)
{
    Catalogue cat(kSamples);
    for (int id : {300, 301, 304, 305}) {
        // The buffers write into these arrays through pointers, so the arrays are declared first
        // and outlive them.
        QByteArray first;
        QByteArray second;
        QBuffer a(&first);
        QBuffer b(&second);
        a.open(QIODevice::WriteOnly);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(drawBitmap(cat.bitmap(id), 1).save(&a, "BMP"));
        ASSERT_TRUE(drawBitmap(cat.bitmap(id), 1).save(&b, "BMP"));
        // Equal drawings show that the result does not vary from call to call; equality with the
        // stored file then ties the build's output to the same drawing code.
        EXPECT_EQ(first, second) << id;
        EXPECT_EQ(first, resourceBytes(QStringLiteral("%1.bmp").arg(id))) << id;
    }
}

TEST(QtUiBitmaps, StripsSplitAndImageListsMakeTheMaskColourTransparent)
{
    Catalogue cat(kSamples);
    const QList<QPixmap> strip = cat.strip(301);
    // Bitmap 301 is 48 pixels wide, which makes three images of 16.
    ASSERT_EQ(strip.size(), 3);
    for (const QPixmap& image : strip)
        EXPECT_EQ(image.size(), QSize(16, 15));
    // The check is green, the cross red: each image is its own pictogram.
    EXPECT_TRUE(strip[0].toImage().pixel(7, 9) == qRgb(0, 128, 0) || strip[0].toImage().pixel(6, 9) == qRgb(0, 128, 0));
    EXPECT_EQ(strip[1].toImage().pixel(8, 7), qRgb(255, 0, 0));
    EXPECT_EQ(cat.strip(301, 2.0)[2].size(), QSize(32, 30));

    const QList<QPixmap> list = cat.imageList({300, 301, 303});
    // Strips are split inside a list: 300 gives one image, 301 three and 303 one, so 301 starts at
    // index 1 and 303 is at index 4.
    ASSERT_EQ(list.size(), 5);
    const QImage folder = list[0].toImage();
    EXPECT_EQ(qAlpha(folder.pixel(0, 0)), 0) << "silver background ('none' and 'silver') is transparent";
    EXPECT_EQ(qAlpha(folder.pixel(8, 10)), 255);
    EXPECT_EQ(qAlpha(list[1].toImage().pixel(0, 0)), 0) << "mask 'none' is silver";
    const QImage black = list[4].toImage();
    EXPECT_EQ(qAlpha(black.pixel(0, 0)), 0) << "303's mask colour is black";
    EXPECT_EQ(qAlpha(black.pixel(5, 6)), 255);
    // The overlays: the rules mark is blue at the top right, the invalid
    // cross red across the middle.
    EXPECT_EQ(cat.pixmap(304).toImage().pixel(13, 1), qRgb(0, 0, 255));
    EXPECT_EQ(cat.pixmap(305).toImage().pixel(8, 7), qRgb(255, 0, 0));
}

TEST(QtUiBitmaps, AnIconHasAPictureAtEachOfItsSizesWithSilverTransparent)
{
    Catalogue cat(kSamples);
    const QIcon icon = cat.icon(7);
    // The order counts in this comparison: the 32 pixel picture comes before the 16 pixel one.
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {16, 16}}));
    for (const int side : {32, 16}) {
        const QImage image = icon.pixmap(side, side).toImage();
        EXPECT_EQ(image.size(), QSize(side, side));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << side;
        // qRgb() carries full alpha, so this also requires the middle of the star to be opaque.
        EXPECT_EQ(image.pixel(side / 2, side / 2), qRgb(255, 255, 0)) << side << ": the star's fill";
    }
}

}  // namespace
}  // namespace zeqtui
