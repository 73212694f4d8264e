// Helpers of the tests that drive the program's main window: the event
// loop, the navigator of the View/Edit page, the Attributes page.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include "zeres_ids.h"
#include "zeui_application.h"
#include "zeui_edit_page.h"
#include "zeui_main_frame.h"
#include "zeui_object_sheet.h"

// Runs inLoop once the application's event loop runs (posted again until
// it does: a test starts the program and its loop after this call); with
// exit, the program is then closed through its Exit command.
inline void zeui_post_in_loop(ZEUI_Application& app, std::function<void(ZEUI_Application&)> inLoop, bool exit = true)
{
    QTimer::singleShot(0, [&app, inLoop = std::move(inLoop), exit] {
        if (QThread::currentThread()->loopLevel() == 0) {
            zeui_post_in_loop(app, inLoop, exit);
        } else {
            inLoop(app);
            if (exit)
                app.MainFrame()->Command(zeres::cmd::kAppExit);
        }
    });
}

// The child of parent shown as text on the View/Edit page, expanded (the
// test fails when there is none).
inline QModelIndex zeui_open_node(ZEUI_EditPage& page, const QModelIndex& parent, const QString& text)
{
    QAbstractItemModel& model = page.Model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == text) {
            page.Tree().expand(index);
            QApplication::processEvents();
            return index;
        }
    }
    ADD_FAILURE() << "no " << text.toStdString();
    return {};
}

// The texts of parent's children on the View/Edit page, in order.
inline QStringList zeui_node_texts(ZEUI_EditPage& page, const QModelIndex& parent)
{
    QStringList texts;
    for (int row = 0; row < page.Model().rowCount(parent); ++row)
        texts << page.Model().index(row, 0, parent).data().toString();
    return texts;
}

// The row of the attribute whose label is label on the Attributes page (-1
// when none).
inline int zeui_attribute_row(ZEUI_EditAttributes& page, const std::string& label)
{
    for (int row = 0; row < page.ListCtrl().List().RowCount(); ++row) {
        if (page.ListCtrl().List().CellText(row, 0) == label)
            return row;
    }
    return -1;
}

// A click on the value of that row, as the user opens its editor: the line
// editor that opened (null when none did).
inline QLineEdit* zeui_click_attribute_value(ZEUI_EditAttributes& page, int row)
{
    ZEUI_EditListCtrl& ctrl = page.ListCtrl();
    const QRect cell = ctrl.visualRect(ctrl.model()->index(row, 1));
    QTest::mouseClick(ctrl.viewport(), Qt::LeftButton, {}, cell.center());
    return qobject_cast<QLineEdit*>(ctrl.Editor());
}
