// Checked device-independent bitmaps (see zeui_dib.h).
#include "zeui_dib.h"

#include <fstream>
#include <limits>

namespace {

// Reads a Windows bitmap from memory or from a file and answers questions about its size, palette
// and pixels. zeui_dib_read checks the headers and works out the palette size and row stride, and
// it copies the data only when all of it fits in the input; otherwise it gives a refusal reason.
// The copy starts at the bitmap's own header, followed by palette and pixel rows. The query
// functions index into that copy using the recorded sizes and do not check them again, so a
// ZEUI_Dib must come from zeui_dib_read unchanged.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before the shift; as a plain int, a high byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

// This header has 16-bit width and height and palette entries of 3 bytes; the other accepted ones
// have 32-bit fields and 4-byte entries.
constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kInfoHeader = 40;

bool KnownHeader(uint32_t size)
{
    return size == kCoreHeader || size == kInfoHeader || size == 108 || size == 124;
}

bool KnownBitCount(uint16_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// a * b into out; false on overflow.
bool Multiply(std::size_t a, std::size_t b, std::size_t& out)
{
    // Divides instead of multiplying, because an unsigned product would wrap unnoticed. The test
    // for zero keeps the division valid.
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a)
        return false;
    out = a * b;
    return true;
}

// Lets each check refuse in a single statement; the reason is optional for the caller.
std::optional<ZEUI_Dib> Refuse(ZEUI_DibRefusal reason, ZEUI_DibRefusal* why)
{
    if (why != nullptr)
        *why = reason;
    return std::nullopt;
}

}  // namespace

std::optional<ZEUI_Dib> zeui_dib_read(const uint8_t* data, std::size_t size, ZEUI_DibRefusal* why)
{
    if (why != nullptr)
        *why = ZEUI_DibRefusal::None;
    if (size > ZEUI_DIB_MAX_FILE)
        return Refuse(ZEUI_DibRefusal::TooLarge, why);
    // No byte is read before this test, so an empty buffer, even with a null pointer, ends here as
    // Short.
    if (size < ZEUI_DIB_FILE_HEADER)
        return Refuse(ZEUI_DibRefusal::Short, why);
    if (data[0] != 'B' || data[1] != 'M')
        return Refuse(ZEUI_DibRefusal::Magic, why);
    const uint8_t* dib = data + ZEUI_DIB_FILE_HEADER;
    const std::size_t length = size - ZEUI_DIB_FILE_HEADER;
    // The header's size field takes four bytes, which must be present before U32 reads them.
    if (length < 4)
        return Refuse(ZEUI_DibRefusal::Short, why);
    ZEUI_Dib d;
    d.headerSize = U32(dib);
    if (!KnownHeader(d.headerSize))
        return Refuse(ZEUI_DibRefusal::Header, why);
    // After this the fixed offsets below lie within the data: the last one read is bytes 32 to 35
    // of a header of at least 40 bytes.
    if (length < d.headerSize)
        return Refuse(ZEUI_DibRefusal::Short, why);
    uint32_t clrUsed = 0;
    if (d.headerSize == kCoreHeader) {
        d.width = U16(dib + 4);
        d.height = U16(dib + 6);
        d.bitCount = U16(dib + 10);
    } else {
        d.width = static_cast<int32_t>(U32(dib + 4));
        // Read as signed: a negative height marks rows stored top-down. The size check below
        // refuses it, since zeui_dib_pixel counts rows from the bottom.
        d.height = static_cast<int32_t>(U32(dib + 8));
        d.bitCount = U16(dib + 14);
        if (U32(dib + 16) != 0)
            return Refuse(ZEUI_DibRefusal::Compression, why);
        clrUsed = U32(dib + 32);
    }
    if (!KnownBitCount(d.bitCount))
        return Refuse(ZEUI_DibRefusal::BitCount, why);
    if (d.width <= 0 || d.height <= 0)
        return Refuse(ZEUI_DibRefusal::Size, why);
    // Up to 8 bits, a pixel is an index into the palette, so 4 bits address 16 colours. Deeper
    // pixels hold the colour itself and need no palette.
    const uint32_t byBits = d.bitCount <= 8 ? (1u << d.bitCount) : 0;
    // A count of 0 in the header means the full palette for the depth.
    d.colors = clrUsed != 0 ? clrUsed : byBits;
    // A 4-bit image that claims 20 colours is refused, as only 16 can be addressed. Deeper images
    // may carry a palette of up to 256 entries, which still shifts the start of the pixels.
    if (d.colors > 256 || (d.bitCount <= 8 && d.colors > byBits))
        return Refuse(ZEUI_DibRefusal::Colors, why);
    d.paletteSize = static_cast<std::size_t>(d.colors) * (d.headerSize == kCoreHeader ? 3 : 4);
    std::size_t bitsPerRow = 0;
    if (!Multiply(static_cast<std::size_t>(d.width), d.bitCount, bitsPerRow) ||
        bitsPerRow > std::numeric_limits<std::size_t>::max() - 31)
        return Refuse(ZEUI_DibRefusal::Data, why);
    // Rows are padded to whole 4-byte units. Three pixels of 24 bits are 72 bits; (72 + 31) / 32
    // gives 3 units, so 12 bytes. The check above keeps the added 31 from wrapping.
    d.stride = (bitsPerRow + 31) / 32 * 4;
    std::size_t pixels = 0;
    if (!Multiply(d.stride, static_cast<std::size_t>(d.height), pixels))
        return Refuse(ZEUI_DibRefusal::Data, why);
    const std::size_t before = d.headerSize + d.paletteSize;
    // The order matters: once before is known to fit, length - before cannot wrap. Adding pixels
    // to before instead could overflow.
    if (before > length || pixels > length - before)
        return Refuse(ZEUI_DibRefusal::Data, why);
    d.packed.assign(dib, dib + length);
    return d;
}

std::optional<ZEUI_Dib> zeui_dib_read_file(const std::string& path, ZEUI_DibRefusal* why)
{
    // Opened at the end, so that tellg gives the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return Refuse(ZEUI_DibRefusal::Unreadable, why);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return Refuse(ZEUI_DibRefusal::Unreadable, why);
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::size_t>(size) > ZEUI_DIB_MAX_FILE)
        return Refuse(ZEUI_DibRefusal::TooLarge, why);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    // A file that yields fewer bytes than its measured size is refused, not parsed in part.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return Refuse(ZEUI_DibRefusal::Unreadable, why);
    return zeui_dib_read(bytes.data(), bytes.size(), why);
}

int32_t zeui_dib_width(const ZEUI_Dib& dib)
{
    return dib.width;
}

int32_t zeui_dib_height(const ZEUI_Dib& dib)
{
    return dib.height;
}

uint32_t zeui_dib_num_colors(const ZEUI_Dib& dib)
{
    return dib.colors;
}

std::size_t zeui_dib_palette_size(const ZEUI_Dib& dib)
{
    return dib.paletteSize;
}

// The offset of the first stored row within packed, which is the bottom row of the picture.
std::size_t zeui_dib_bits(const ZEUI_Dib& dib)
{
    return dib.headerSize + dib.paletteSize;
}

std::vector<uint32_t> zeui_dib_palette(const ZEUI_Dib& dib)
{
    std::vector<uint32_t> colours;
    const std::size_t entry = dib.headerSize == kCoreHeader ? 3 : 4;
    for (uint32_t i = 0; i < dib.colors; ++i) {
        const uint8_t* p = dib.packed.data() + dib.headerSize + i * entry;
        // Entries are stored blue, green, red: the bytes 0x10, 0x20, 0x30 become 0x302010. A
        // fourth byte is skipped.
        colours.push_back((static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0]);
    }
    return colours;
}

uint32_t zeui_dib_pixel(const ZEUI_Dib& dib, int32_t x, int32_t y)
{
    // Outside the picture the result is 0, the same as a black pixel.
    if (x < 0 || y < 0 || x >= dib.width || y >= dib.height)
        return 0;
    // Rows are stored bottom-up.
    const uint8_t* row =
        dib.packed.data() + zeui_dib_bits(dib) + static_cast<std::size_t>(dib.height - 1 - y) * dib.stride;
    const std::size_t ux = static_cast<std::size_t>(x);
    uint32_t index = 0;
    switch (dib.bitCount) {
    // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by 5.
    case 1: index = (row[ux / 8] >> (7 - ux % 8)) & 0x1; break;
    // The even pixel is in the high half of the byte: x = 3 reads the low half of byte 1.
    case 4: index = (row[ux / 2] >> (ux % 2 == 0 ? 4 : 0)) & 0xF; break;
    case 8: index = row[ux]; break;
    case 16: {
        // 5-5-5, the top bit unused.
        const uint16_t v = U16(row + 2 * ux);
        // Each 5-bit part is scaled to 0 to 255: 31 becomes 255 and 16 becomes 131.
        const uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
        return ((r * 255 / 31) << 16) | ((g * 255 / 31) << 8) | (b * 255 / 31);
    }
    case 24: return (static_cast<uint32_t>(row[3 * ux + 2]) << 16) | (row[3 * ux + 1] << 8) | row[3 * ux];
    case 32: return (static_cast<uint32_t>(row[4 * ux + 2]) << 16) | (row[4 * ux + 1] << 8) | row[4 * ux];
    default: return 0;
    }
    // The palette may be shorter than the depth allows. With 10 colours at 4 bits, index 12 would
    // read pixel bytes as a colour, so it gives 0.
    if (index >= dib.colors)
        return 0;
    const std::size_t entry = dib.headerSize == kCoreHeader ? 3 : 4;
    const uint8_t* p = dib.packed.data() + dib.headerSize + index * entry;
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}
