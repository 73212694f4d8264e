// The no-session page's arithmetic (see zeui_no_session.h).
#include "zeui_no_session.h"

#include "zerc_repcontrol.h"
#include "zeui_message.h"
#include "zeui_msgids.h"

// Centres the picture at the page's top with the text below it, and takes the version line from
// the message texts.
ZEUI_NoSessionLayout zeui_no_session_layout(int pageWidth, int pictureWidth, int pictureHeight, int textWidth,
                                            int textHeight)
{
    ZEUI_NoSessionLayout layout;
    layout.picture = {(pageWidth - pictureWidth) / 2, 0, pictureWidth, pictureHeight};
    // The cast drops the fraction: 130 gives 136, not 136.5.
    const int tw = static_cast<int>(textWidth * 1.05);
    const int th = static_cast<int>(textHeight * 1.05);
    // A page of 400 and tw of 136 give x = 132 + 10 = 142.
    layout.text = {(pageWidth - tw) / 2 + 10, pictureHeight + 7, tw, th};
    return layout;
}

std::string zeui_version_text()
{
    return std::string(zeui_message_text(ZEUI_MSG_VERSION_TEXT, ZERC_PRODUCT_VERSION).View());
}
