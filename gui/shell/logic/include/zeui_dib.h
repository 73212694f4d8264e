// Device-independent bitmaps as a BMP file holds them: the 14-byte file
// header, then the packed DIB (a core header of 12 bytes or an info header
// of 40, 108 or 124 bytes, the colour table, the pixel rows bottom-up). The
// file is outside input: everything is checked before it is used, with
// arithmetic that cannot overflow, so that no accessor reads outside the
// block (the file at most 16 MiB; 1, 4, 8, 16, 24 or 32 bits a pixel,
// uncompressed; width and height above 0 (a top-down picture, with a
// negative height, is refused); at most 256 colours and no more than the
// bit count holds; the colour table and every row inside the block).
//
// Answers are what the picture button draws: its size, its colours, each
// pixel. A palette for a palette display is not made: displays here have
// none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::size_t ZEUI_DIB_MAX_FILE = 16 * 1024 * 1024;
inline constexpr std::size_t ZEUI_DIB_FILE_HEADER = 14;

// Why a picture is refused.
enum class ZEUI_DibRefusal {
    None,
    Unreadable,  // the file cannot be opened or read
    Short,  // less than the file header, or than the header it claims
    Magic,  // the type word is not "BM"
    TooLarge,  // a file above 16 MiB
    Header,  // a header size of none of the kinds
    BitCount,  // a bit count not 1, 4, 8, 16, 24 or 32
    Compression,  // compressed pixels
    Size,  // width or height 0 or less, or a top-down picture
    Colors,  // more colours than 256 or than the bit count holds
    Data,  // the colour table or the rows do not fit in the block
};

// A checked packed DIB.
struct ZEUI_Dib {
    std::vector<uint8_t> packed;  // the file without its file header
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t colors = 0;  // entries of the colour table
    std::size_t paletteSize = 0;  // bytes of the colour table
    std::size_t stride = 0;  // bytes of one row (a multiple of 4)
};

// Reads a BMP from bytes / from a file; nothing (and the reason, when why
// is given) when it is refused.
std::optional<ZEUI_Dib> zeui_dib_read(const uint8_t* data, std::size_t size, ZEUI_DibRefusal* why = nullptr);
std::optional<ZEUI_Dib> zeui_dib_read_file(const std::string& path, ZEUI_DibRefusal* why = nullptr);

int32_t zeui_dib_width(const ZEUI_Dib& dib);
int32_t zeui_dib_height(const ZEUI_Dib& dib);
// biClrUsed of an info header when not 0; else 2, 16, 256 for 1, 4, 8 bits
// a pixel and 0 above.
uint32_t zeui_dib_num_colors(const ZEUI_Dib& dib);
// Bytes of the colour table: 4 per colour after an info header, 3 after a
// core header.
std::size_t zeui_dib_palette_size(const ZEUI_Dib& dib);
// Offset of the first pixel byte in the packed DIB.
std::size_t zeui_dib_bits(const ZEUI_Dib& dib);
// The colour table as 0xRRGGBB values, in table order.
std::vector<uint32_t> zeui_dib_palette(const ZEUI_Dib& dib);
// The colour of pixel (x, y), y counted from the top, as 0xRRGGBB; 0 outside
// the picture or for an index past the colour table.
uint32_t zeui_dib_pixel(const ZEUI_Dib& dib, int32_t x, int32_t y);
