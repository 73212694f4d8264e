// The page the main tab sheet shows while no session is open (template
// 286): the product picture (the file ze.bmp of the library directory,
// read by the checked reader of zeui_dib.h) on the picture button, centred,
// with the version text below it.
#pragma once

#include <optional>

#include <QImage>
#include <QWidget>

#include "zeqtui_window.h"

// The picture button (control 1256): shows its picture at its own size at
// the top-left; without a picture it draws nothing.
class ZEUI_BitmapButton : public QWidget {
public:
    explicit ZEUI_BitmapButton(QWidget* parent = nullptr);
    ~ZEUI_BitmapButton() override;

    // The button while one exists.
    static ZEUI_BitmapButton* The();

    // Loads ze.bmp from the library directory: a missing file or one that
    // cannot be opened leaves no picture and the size as it is; a file the
    // reader refuses leaves no picture and the button 1 x 1. Answers
    // whether there is a picture.
    bool LoadPicture();
    // Loads a given file as LoadPicture does.
    bool LoadPicture(const std::string& path);
    bool HasPicture() const { return !m_picture.isNull(); }
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

class ZEUI_NoSessionPage : public zeqtui::Page {
public:
    explicit ZEUI_NoSessionPage(QWidget* parent = nullptr);
    ~ZEUI_NoSessionPage() override;

    ZEUI_BitmapButton* Button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Arrange();
    ZEUI_BitmapButton* m_button;
};
