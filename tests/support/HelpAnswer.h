#pragma once

#include "Controls.h"

#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>

// Answers the printer help window once it is shown: Down presses, then
// Enter; or Escape when downs is negative.
inline void answerHelp(int downs)
{
    QTimer::singleShot(0, qApp, [downs] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QTimer::singleShot(0, dialog, &QDialog::reject);
        auto *grid = control<QTableView>(dialog, "gayu");
        if (downs < 0) {
            QTest::keyClick(grid, Qt::Key_Escape);
            return;
        }
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
}
