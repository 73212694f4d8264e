// The no-session page's arithmetic: where the product picture and the
// version text go on a page of a given width, and the version text.
#pragma once

#include <string>

struct ZEUI_Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ZEUI_Rect&) const = default;
};

struct ZEUI_NoSessionLayout {
    ZEUI_Rect picture;
    ZEUI_Rect text;
};

// The picture (w x h) centred at the top of a page W wide (left (W - w) / 2,
// which is negative on a page narrower than the picture); the text's box 5
// percent larger than its measured extent (cx x cy, truncated), 7 pixels
// below the picture, left (W - box width) / 2 + 10. Divisions truncate
// towards zero.
ZEUI_NoSessionLayout zeui_no_session_layout(int pageWidth, int pictureWidth, int pictureHeight, int textWidth,
                                            int textHeight);

// "Version 1.2.0 - Production" (message 23260 with the product version).
std::string zeui_version_text();
