/*
 * Checks the installation-sheet export reached by Ctrl+P in the main window. In a working window,
 * Ctrl+P opens a non-native save box offering SheetExport's default file name, and the chosen file
 * gets a non-empty PDF and a message saying where it is. In a window still behind the access
 * password, Ctrl+P opens no box at all.
 */
#include "Controls.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WorkingWindow.h"
#include "gui/MainWindow.h"
#include "gui/SheetExport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

// Ctrl+P in the window: the save box, then the sheet written off the
// window's thread.

class TestSheetExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void ctrlPAsksWhereAndWritesTheSheet();
    void behindTheAccessPasswordCtrlPDoesNothing();
};

void TestSheetExport::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestSheetExport::ctrlPAsksWhereAndWritesTheSheet()
{
    SiteFixture site;
    site.createSqlSite();
    RecordingMessagePath messages;
    const auto window = openWorkingWindow(site.options(), messages);
    QVERIFY(window);

    const QString pdf = QDir(site.root()).filePath("hoja");
    QString offered;
    // Starts true, so a box that never appears also fails the non-native check.
    bool native = true;
    // The save box is modal, so keyClick does not return until it closes. The zero-delay timer
    // therefore runs inside the box's own event loop and answers it from there.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        offered = QDir(box->directory()).filePath(box->selectedFiles().value(0));
        native = !box->testOption(QFileDialog::DontUseNativeDialog);
        // The chosen name has no suffix. The expected file is that name with .pdf added.
        box->selectFile(pdf);
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);

    QVERIFY(!native);
    QCOMPARE(QFileInfo(offered).fileName(),
             "hoja-instalacion-" + QDate::currentDate().toString("yyyyMMdd") + ".pdf");
    QCOMPARE(offered, SheetExport::defaultPath());
    // The sheet is written off the window's thread, so the test waits up to a minute for the
    // report message.
    QTRY_VERIFY_WITH_TIMEOUT(!messages.shown.isEmpty(), 60000);
    QCOMPARE(messages.last(), "La hoja de la instalación está en " + pdf + ".pdf.");
    QVERIFY(QFile(pdf + ".pdf").size() > 0);
}

void TestSheetExport::behindTheAccessPasswordCtrlPDoesNothing()
{
    SiteFixture site;
    site.createSqlSite();
    RecordingMessagePath messages;
    MainWindow window(site.options(), &messages);
    QCOMPARE(window.start(), Outcome::Continue);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    bool asked = false;
    QTimer::singleShot(0, this, [&] {
        if (auto *box = QApplication::activeModalWidget()) {
            asked = true;
            box->close();
        }
    });
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    // If Ctrl+P had opened a modal box, the timer would find and close it. Processing events gives
    // the timer its turn when nothing opens.
    QCoreApplication::processEvents();
    QVERIFY(!asked);
}

QTEST_MAIN(TestSheetExport)
#include "tst_sheetexport.moc"
