// The picture reader: valid pictures of each header kind and bit count give
// their size, colours and pixels; every hostile file is refused for its
// reason without a read outside its bytes (the sanitizer build runs this).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ze_scratch_dir.h"
#include "zeui_dib.h"

namespace {

// Builds small BMP files in memory, runs them through the picture reader and compares its results
// or its refusal reason with fixed tables. Bmp::Bytes lays out a file from a few fields, using
// Put16 and Put32 to store little-endian numbers in a buffer that must already be long enough. The
// refusal test also cuts or patches the finished bytes, so that a field can contradict the data
// behind it. A last test is separate: it checks the layout arithmetic of the page shown without a
// session, and the version text.
void Put16(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A BMP file: info header (40) or core header (12), `colors` table entries
// (entry i = grey i), rows of `stride` bytes, pixel bytes = row index.
struct Bmp {
    // The tests fill these fields by position, as in {40, 4, 3, 8, 20, 20}, so reordering them
    // silently changes the pictures.
    uint32_t header = 40;
    int32_t width = 4;
    int32_t height = 3;
    uint16_t bits = 8;
    uint32_t clrUsed = 0;
    // Entries really written, independent of the count that clrUsed declares; a table that is too
    // short is made by letting the two differ.
    uint32_t tableEntries = 256;
    uint32_t compression = 0;

    std::vector<uint8_t> Bytes() const
    {
        // Core header tables hold three bytes per colour, the others four, whose last byte stays
        // 0.
        const std::size_t entry = header == 12 ? 3 : 4;
        // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
        // words, so 16 bytes. A width of 0 or less counts as 1, so that files with a bad width can
        // still be built.
        const std::size_t stride = (static_cast<std::size_t>(width > 0 ? width : 1) * bits + 31) / 32 * 4;
        const std::size_t rows = height > 0 ? static_cast<std::size_t>(height) : static_cast<std::size_t>(-height);
        std::vector<uint8_t> b(14 + header + tableEntries * entry + stride * rows, 0);
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 2, static_cast<uint32_t>(b.size()));
        Put32(b, 10, static_cast<uint32_t>(14 + header + tableEntries * entry));
        Put32(b, 14, header);
        // The core header stores its sizes in 16 bits and has no compression or colour count, so
        // those two fields are ignored for it.
        if (header == 12) {
            Put16(b, 18, static_cast<uint32_t>(width));
            Put16(b, 20, static_cast<uint32_t>(height));
            Put16(b, 22, 1);
            Put16(b, 24, bits);
        } else {
            Put32(b, 18, static_cast<uint32_t>(width));
            Put32(b, 22, static_cast<uint32_t>(height));
            Put16(b, 26, 1);
            Put16(b, 28, bits);
            Put32(b, 30, compression);
            Put32(b, 46, clrUsed);
        }
        for (uint32_t i = 0; i < tableEntries; ++i) {
            const std::size_t at = 14 + header + i * entry;
            b[at] = b[at + 1] = b[at + 2] = static_cast<uint8_t>(i);
        }
        const std::size_t bits0 = 14 + header + tableEntries * entry;
        for (std::size_t r = 0; r < rows; ++r) {
            // Counting from 1 keeps stored pixels apart from the 0 expected outside the picture.
            // The padding is filled too.
            for (std::size_t i = 0; i < stride; ++i)
                b[bits0 + r * stride + i] = static_cast<uint8_t>(r + 1);
        }
        return b;
    }
};

TEST(Dib, ValidPicturesGiveTheirSizeColoursAndPixels)
{
    const struct {
        const char* what;
        Bmp bmp;
        uint32_t colors;
        // In bytes, not entries: 20 colours of four bytes are 80, 256 core colours of three are
        // 768. With clrUsed 0 the count follows from the bits, 16 for 4 bits.
        std::size_t palette;
    } cases[] = {
        {"24 bits, no colour table", {40, 5, 2, 24, 0, 0}, 0, 0},
        {"8 bits, 20 colours used", {40, 4, 3, 8, 20, 20}, 20, 80},
        {"8 bits, core header", {12, 4, 3, 8, 0, 256}, 256, 768},
        {"4 bits", {40, 3, 2, 4, 0, 16}, 16, 64},
        {"1 bit", {40, 9, 2, 1, 0, 2}, 2, 8},
        {"32 bits", {40, 2, 2, 32, 0, 0}, 0, 0},
        {"16 bits", {40, 3, 1, 16, 0, 0}, 0, 0},
        {"108-byte header", {108, 2, 2, 24, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = c.bmp.Bytes();
        // Starts on a refusal, so the None expected below must have been written by the reader.
        ZEUI_DibRefusal why = ZEUI_DibRefusal::Data;
        const std::optional<ZEUI_Dib> dib = zeui_dib_read(bytes.data(), bytes.size(), &why);
        ASSERT_TRUE(dib) << c.what << " refused: " << static_cast<int>(why);
        EXPECT_EQ(why, ZEUI_DibRefusal::None);
        EXPECT_EQ(zeui_dib_width(*dib), c.bmp.width) << c.what;
        EXPECT_EQ(zeui_dib_height(*dib), c.bmp.height) << c.what;
        EXPECT_EQ(zeui_dib_num_colors(*dib), c.colors) << c.what;
        EXPECT_EQ(zeui_dib_palette_size(*dib), c.palette) << c.what;
        // The pixel offset counts from the DIB header, without the 14 bytes of the file header: 40
        // + 80 = 120 for the 20-colour picture.
        EXPECT_EQ(zeui_dib_bits(*dib), c.bmp.header + c.palette) << c.what;
        EXPECT_EQ(zeui_dib_palette(*dib).size(), c.colors) << c.what;
    }
    // Pixels: rows are bottom-up; an 8-bit index goes through the table.
    const std::vector<uint8_t> bytes = Bmp{40, 4, 3, 8, 20, 20}.Bytes();
    const ZEUI_Dib dib = *zeui_dib_read(bytes.data(), bytes.size());
    EXPECT_EQ(zeui_dib_pixel(dib, 0, 0), 0x030303u);  // top row: the last stored, bytes 3
    EXPECT_EQ(zeui_dib_pixel(dib, 3, 2), 0x010101u);  // bottom row: the first stored
    EXPECT_EQ(zeui_dib_pixel(dib, 4, 0), 0u);  // outside
    EXPECT_EQ(zeui_dib_palette(dib)[19], 0x131313u);
    // An index past a short table gives 0, not a read past it.
    const std::vector<uint8_t> shortTable = Bmp{40, 4, 30, 8, 20, 20}.Bytes();
    // Thirty rows make the top row's bytes 30, while the table ends at index 19.
    const ZEUI_Dib high = *zeui_dib_read(shortTable.data(), shortTable.size());
    EXPECT_EQ(zeui_dib_pixel(high, 0, 0), 0u);  // index 30
    // 24 bits: blue, green, red bytes.
    const std::vector<uint8_t> rgb = Bmp{40, 5, 2, 24, 0, 0}.Bytes();
    EXPECT_EQ(zeui_dib_pixel(*zeui_dib_read(rgb.data(), rgb.size()), 1, 1), 0x010101u);
}

TEST(Dib, HostileFilesAreRefusedForTheirReason)
{
    using R = ZEUI_DibRefusal;
    // Changes the finished bytes without resizing them, so a patched field may claim more than the
    // file holds.
    auto with = [](Bmp b, auto change) {
        std::vector<uint8_t> bytes = b.Bytes();
        change(bytes);
        return bytes;
    };
    const std::vector<uint8_t> good = Bmp{}.Bytes();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        // The reason shows which check refused the file. For example, 0x40000001 colours of four
        // bytes would wrap to 4 in 32 bits, yet must fail as Colors; 200 declared colours need 800
        // bytes where only 92 follow the header, which is Data.
        R reason;
    } cases[] = {
        {"empty", {}, R::Short},
        {"shorter than the file header", std::vector<uint8_t>(good.begin(), good.begin() + 13), R::Short},
        {"no DIB header", std::vector<uint8_t>(good.begin(), good.begin() + 16), R::Short},
        {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 14 + 30), R::Short},
        {"wrong magic", with(Bmp{}, [](auto& b) { b[0] = 'P'; }), R::Magic},
        {"header size 0", with(Bmp{}, [](auto& b) { Put32(b, 14, 0); }), R::Header},
        {"header size huge", with(Bmp{}, [](auto& b) { Put32(b, 14, 0x7FFFFFF0); }), R::Header},
        {"bit count 7", Bmp{40, 4, 3, 7, 0, 0}.Bytes(), R::BitCount},
        {"compressed", Bmp{40, 4, 3, 8, 0, 256, 1}.Bytes(), R::Compression},
        {"width 0", Bmp{40, 0, 3, 24, 0, 0}.Bytes(), R::Size},
        {"negative width", Bmp{40, -4, 3, 24, 0, 0}.Bytes(), R::Size},
        {"top-down", Bmp{40, 4, -3, 24, 0, 0}.Bytes(), R::Size},
        {"colours used huge", Bmp{40, 4, 3, 8, 0x40000001, 20}.Bytes(), R::Colors},
        {"more colours than 4 bits hold", Bmp{40, 4, 3, 4, 17, 17}.Bytes(), R::Colors},
        {"colour table past the end", with(Bmp{40, 4, 3, 8, 200, 20}, [](auto&) {}), R::Data},
        {"rows past the end", with(Bmp{40, 4, 3, 8, 0, 256}, [](auto& b) { Put32(b, 22, 100000); }), R::Data},
        {"width times bits overflows", with(Bmp{40, 4, 3, 32, 0, 0}, [](auto& b) { Put32(b, 18, 0x7FFFFFFF); }),
         R::Data},
        {"rows times stride overflows",
         with(Bmp{40, 4, 3, 32, 0, 0},
              [](auto& b) {
                  // 0x40000000 pixels of 32 bits make a row of 2^32 bytes, which would wrap to 0
                  // in 32-bit arithmetic and let the rows seem to fit.
                  Put32(b, 18, 0x40000000);
                  Put32(b, 22, 0x40000000);
              }),
         R::Data},
    };
    for (const auto& c : cases) {
        // A copy of exactly the file's bytes, so a read past them is caught.
        const std::vector<uint8_t> bytes = c.bytes;
        R why = R::None;
        // An empty vector's data() need not be null, so the null pointer is passed explicitly.
        EXPECT_FALSE(zeui_dib_read(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &why)) << c.what;
        EXPECT_EQ(why, c.reason) << c.what;
    }
    // One byte over the limit. The zeros after the magic also give a header size of 0, so
    // expecting TooLarge rather than Header requires the size limit to be checked first.
    std::vector<uint8_t> big(ZEUI_DIB_MAX_FILE + 1, 0);
    big[0] = 'B';
    big[1] = 'M';
    R why = R::None;
    EXPECT_FALSE(zeui_dib_read(big.data(), big.size(), &why));
    EXPECT_EQ(why, R::TooLarge);
}

TEST(Dib, FilesAreReadWhole)
{
    ZeScratchDir dir;
    const std::vector<uint8_t> bytes = Bmp{40, 5, 2, 24, 0, 0}.Bytes();
    const std::string path = dir.Write("ze.bmp", std::string(bytes.begin(), bytes.end()));
    const std::optional<ZEUI_Dib> dib = zeui_dib_read_file(path);
    ASSERT_TRUE(dib);
    // The packed picture drops the file header: 86 bytes in the file leave 72, a 40-byte header
    // and two rows of 16.
    EXPECT_EQ(dib->packed.size(), bytes.size() - 14);
    ZEUI_DibRefusal why = ZEUI_DibRefusal::None;
    EXPECT_FALSE(zeui_dib_read_file(dir.Path("missing.bmp"), &why));
    EXPECT_EQ(why, ZEUI_DibRefusal::Unreadable);
}

}  // namespace

#include "zeui_no_session.h"

namespace {

TEST(NoSessionPage, PictureCentredAtTheTopTextBelowIt)
{
    // The first case by numbers: the picture's left is (630 - 320) / 2 = 155. The text box is 5%
    // larger than the given size, 180 to 189 and 15.75 cut to 15; its left is (630 - 189) / 2 =
    // 220 plus 10, its top 200 plus 7.
    const struct {
        int W, w, h, cx, cy;
        ZEUI_Rect picture, text;
    } cases[] = {
        {630, 320, 200, 180, 15, {155, 0, 320, 200}, {230, 207, 189, 15}},
        // a page narrower than the picture: a negative left edge
        {300, 320, 200, 100, 20, {-10, 0, 320, 200}, {107, 207, 105, 21}},
        // odd widths truncate towards zero
        {301, 320, 1, 41, 19, {-9, 0, 320, 1}, {139, 8, 43, 19}},
    };
    for (const auto& c : cases) {
        const ZEUI_NoSessionLayout l = zeui_no_session_layout(c.W, c.w, c.h, c.cx, c.cy);
        EXPECT_EQ(l.picture, c.picture) << c.W;
        EXPECT_EQ(l.text, c.text) << c.W;
    }
    EXPECT_EQ(zeui_version_text(), "Version 1.2.0 - Production");
}

}  // namespace
