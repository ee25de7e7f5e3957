/*
 * Gives window tests a site, a recording message path and a MainWindow. The window is either built
 * through openWorkingWindow, past the access password and connection panel, or started and shown
 * on the lock screen, and all three are released window first.
 */
#include "WindowFixture.h"

#include "WorkingWindow.h"
#include "gui/MainWindow.h"

#include <QTest>

WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() = default;

void WindowFixture::makeSite()
{
    site = std::make_unique<SiteFixture>();
    site->createSqlSite();
    messages = std::make_unique<RecordingMessagePath>();
}

bool WindowFixture::openWindow()
{
    makeSite();
    // The overload that takes options dereferences messages, so makeSite has to run before it when
    // it is called directly.
    return openWindow(site->options());
}

bool WindowFixture::openWindow(const PlatformOptions &options)
{
    window = openWorkingWindow(options, *messages);
    return window != nullptr;
}

bool WindowFixture::showLockedWindow(const PlatformOptions &options)
{
    // messages must already exist, for example from makeSite(); its pointer is handed to the
    // window.
    window = std::make_unique<MainWindow>(options, messages.get());
    if (window->start() != Outcome::Continue)
        return false;
    window->show();
    return QTest::qWaitForWindowActive(window.get());
}

void WindowFixture::closeWindow()
{
    window.reset();
    messages.reset();
    site.reset();
}

QWidget *WindowFixture::keyedWindow() const
{
    return window.get();
}
