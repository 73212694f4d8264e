// The no-session page and its picture button (see zeui_no_session_page.h).
#include "zeui_no_session_page.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPainter>

#include "zeres_ids.h"
#include "zeui_dib.h"
#include "zeui_no_session.h"
#include "zeui_qt.h"
#include "zeut_settings.h"

namespace {

namespace ctl = zeres::ctl;

// Shows a page with a bitmap picture and a version text, both placed by hand. The button reads the
// bitmap from a file, converts it to a QImage and takes the image's size as its own. On each
// resize and show the page passes that size and the text's extent to zeui_no_session_layout and
// applies the two rectangles it gets back. This pointer names the button constructed last, until
// that button is destroyed.
ZEUI_BitmapButton* g_theNoSessionButton = nullptr;

QImage ToImage(const ZEUI_Dib& dib)
{
    QImage image(zeui_dib_width(dib), zeui_dib_height(dib), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Format_RGB32 expects the top byte to be 0xFF, so a pixel value of 0x123456 is stored as
        // 0xFF123456.
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xFF000000u | zeui_dib_pixel(dib, x, y);
    }
    return image;
}

}  // namespace

ZEUI_BitmapButton::ZEUI_BitmapButton(QWidget* parent) : QWidget(parent)
{
    g_theNoSessionButton = this;
}

ZEUI_BitmapButton::~ZEUI_BitmapButton()
{
    // Only the registered button clears the pointer. If a second button has taken it over,
    // destroying the first leaves the second registered.
    if (g_theNoSessionButton == this)
        g_theNoSessionButton = nullptr;
}

ZEUI_BitmapButton* ZEUI_BitmapButton::The()
{
    return g_theNoSessionButton;
}

bool ZEUI_BitmapButton::LoadPicture()
{
    ZEST_String dir;
    zeut_getpath(ZEST_String("cvnqel_zelib"), dir);
    // No separator is added: the file name follows directly on what zeut_getpath put into dir.
    return LoadPicture(std::string(dir.View()) + "ze.bmp");
}

bool ZEUI_BitmapButton::LoadPicture(const std::string& path)
{
    // The old picture goes before the file is read, so after a failed load paintEvent draws
    // nothing.
    m_picture = QImage();
    ZEUI_DibRefusal why = ZEUI_DibRefusal::None;
    const std::optional<ZEUI_Dib> dib = zeui_dib_read_file(path, &why);
    if (!dib) {
        // A file that is not there keeps the button's size; one that is
        // not a picture shrinks it.
        if (why != ZEUI_DibRefusal::Unreadable)
            setFixedSize(1, 1);
        return false;
    }
    m_picture = ToImage(*dib);
    setFixedSize(m_picture.size());
    // A new picture of the same size causes no resize, so the repaint is requested explicitly.
    update();
    return true;
}

void ZEUI_BitmapButton::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

ZEUI_NoSessionPage::ZEUI_NoSessionPage(QWidget* parent)
    : Page(zeui_catalogue(), zeres::dlg::kNoSessionPage, parent), m_button(new ZEUI_BitmapButton())
{
    // The page places its two controls itself.
    if (layout() != nullptr)
        layout()->setEnabled(false);
    // The button must be in place before Arrange runs, which positions it in the page's
    // coordinates.
    controls().replace(ctl::kPictureButton, m_button);
    m_button->LoadPicture();
    auto* text = itemAs<QLabel>(ctl::kProductVersion);
    text->setText(zeui_qt(zeui_version_text()));
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

ZEUI_NoSessionPage::~ZEUI_NoSessionPage() = default;

void ZEUI_NoSessionPage::Arrange()
{
    auto* text = itemAs<QLabel>(ctl::kProductVersion);
    const QSize extent = QFontMetrics(text->font()).size(Qt::TextSingleLine, text->text());
    // Only the page's width goes into the layout, not its height.
    const ZEUI_NoSessionLayout l =
        zeui_no_session_layout(width(), m_button->width(), m_button->height(), extent.width(), extent.height());
    m_button->setGeometry(l.picture.x, l.picture.y, l.picture.width, l.picture.height);
    text->setGeometry(l.text.x, l.text.y, l.text.width, l.text.height);
}

void ZEUI_NoSessionPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    Arrange();
}

void ZEUI_NoSessionPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // LoadPicture can change the button's size without calling Arrange, so showing the page places
    // both controls again.
    Arrange();
}
