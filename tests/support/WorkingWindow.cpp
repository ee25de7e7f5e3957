/*
 * Drives a new main window through start-up, the access password and the connection panel. It
 * returns the window only if the catalogue loads and the connection frame ends hidden, and null if
 * any step fails.
 */
#include "WorkingWindow.h"

#include "CatalogueProbe.h"
#include "Controls.h"
#include "RecordingMessagePath.h"
#include "gui/MainWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

std::unique_ptr<MainWindow> openWorkingWindow(const PlatformOptions &options,
                                              RecordingMessagePath &messages)
{
    auto window = std::make_unique<MainWindow>(options, &messages);
    if (window->start() != Outcome::Continue || !waitForCatalogue(window->session()))
        return nullptr;
    // Cleared here so callers see only messages raised after start-up.
    messages.shown.clear();
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    control<QLineEdit>(window.get(), QStringLiteral("txacceso"))->setText(QStringLiteral("KDWZ4"));
    control<QPushButton>(window.get(), QStringLiteral("btaceptar"))->click();
    control<QPushButton>(window.get(), QStringLiteral("cmdSiguiente"))->click();
    // A connection frame that is still visible means the clicks did not get past the panel.
    if (!waitForCatalogue(window->session()) ||
        !control(window.get(), QStringLiteral("frameConn"))->isHidden())
        return nullptr;
    return window;
}
