#pragma once

#include "Controls.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"

#include <memory>

class MainWindow;
struct PlatformOptions;

// What the window tests start from: a site on the shared SQL stand-in, a
// message path that records, and the main window on them. A test class takes
// it in as a base, so its tests reach site, messages, window and the
// window's controls by name. Its initTestCase says once whether the stand-in
// is there (REQUIRE_STAND_IN).
class WindowFixture : public WindowKeys
{
protected:
    WindowFixture();
    ~WindowFixture() override;

    // A new site whose connection points at the stand-in, and a message path.
    void makeSite();
    // The window past the access password and the connection panel, on the
    // site's options or on options of the test's own (makeSite first then);
    // false when it did not get that far.
    [[nodiscard]] bool openWindow();
    [[nodiscard]] bool openWindow(const PlatformOptions &options);
    // The window as a till shows it at first: started, on the access
    // password, active; false when the start did not get that far.
    [[nodiscard]] bool showLockedWindow(const PlatformOptions &options);
    // The window first, then the messages and the site.
    void closeWindow();

    QWidget *keyedWindow() const override;

    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<RecordingMessagePath> messages;
    std::unique_ptr<MainWindow> window;
};
