/*
 * Opens each screen of the program in turn and checks that every visible text fits its control at
 * the layout point size; a failure lists everything that overflows. everyScreenFitsAtOneSize takes
 * from its data rows the button that leads to a screen and opens the window locked or unlocked, as
 * that screen needs. It then calls overflowing, which walks every visible child widget and
 * measures its text with the widget's own font metrics. When TPV_SCREENSHOTS names a folder,
 * saveScreenshot writes the window there afterwards. init builds a fresh site for each row, and
 * cleanup closes the window.
 */
#include "CatalogueProbe.h"
#include "Controls.h"
#include "RecordedChange.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
#include "gui/MainWindow.h"
#include "gui/Twips.h"
#include "settings/Session.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

// Every caption, label and list entry of every screen whole in its twips
// box, all at the one layout size. With TPV_SCREENSHOTS=DIR each screen is
// also saved there as a PNG, for the README.
class TestCaptions : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyScreenFitsAtOneSize_data();
    void everyScreenFitsAtOneSize();

private:
    // What does not fit among the visible controls of the window.
    QStringList overflowing() const;
    void saveScreenshot(const QString &name) const;
    static void recordSomeChanges(Connection &db);
};

void TestCaptions::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestCaptions::init()
{
    makeSite();
}

void TestCaptions::cleanup()
{
    closeWindow();
}

QStringList TestCaptions::overflowing() const
{
    QStringList found;
    // Records one entry when the text needs more pixels than the control gives it; for example, a
    // 130 px caption in a 120 px button reads «130 px in 120».
    const auto check = [&found](const QWidget *widget, const QString &text, int needed, int room) {
        if (needed > room)
            found << QStringLiteral("%1 «%2»: %3 px in %4")
                         .arg(widget->objectName(), text)
                         .arg(needed)
                         .arg(room);
    };
    // findChildren reaches every descendant, not only direct children, so controls inside panels
    // and group boxes are measured too.
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        // The title of the access screen is meant to stand out.
        if (widget->font().bold())
            continue;
        // Any visible widget at another size is reported even when its text fits, so every screen
        // is held to the one size.
        if (widget->font().pointSizeF() != Twips::kLayoutPointSize)
            found << QStringLiteral("%1 at %2 points")
                         .arg(widget->objectName())
                         .arg(widget->font().pointSizeF());
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const QRect room = label->contentsRect();
            // A label that wraps must fit its lines in its height instead.
            if (label->wordWrap())
                check(label, label->text(),
                      label->fontMetrics()
                          .boundingRect(room, Qt::TextWordWrap, label->text())
                          .height(),
                      room.height());
            else
                check(label, label->text(), label->fontMetrics().horizontalAdvance(label->text()),
                      room.width());
        } else if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
            // A caption may take two lines; each must fit, with the frame's margin.
            const int margin = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
            // Ampersands mark keyboard shortcuts and are not drawn, so they are removed before
            // measuring. Each line then needs its own width plus a margin on both sides, within
            // the button's width.
            for (const QString &line : button->text().remove('&').split('\n'))
                check(button, line, button->fontMetrics().horizontalAdvance(line) + margin,
                      button->width());
        } else if (const auto *choice = qobject_cast<const QAbstractButton *>(widget)) {
            // Push buttons never get here, because the branch above takes them and QPushButton is
            // also a QAbstractButton. What remains, such as check boxes and radio buttons, is
            // measured by its size hint, which counts the indicator beside the text.
            check(choice, choice->text(), choice->sizeHint().width(), choice->width());
        } else if (const auto *list = qobject_cast<const QComboBox *>(widget)) {
            QStyleOptionComboBox option;
            option.initFrom(list);
            // The room is the combo box's edit field, the part left once the style has placed its
            // arrow, not the whole width.
            const int room = list->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, list)
                                 .width();
            // Every entry is measured, not just the current one, since any of them is shown once
            // chosen.
            for (int i = 0; i < list->count(); ++i)
                check(list, list->itemText(i),
                      list->fontMetrics().horizontalAdvance(list->itemText(i)), room);
        } else if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
            // A group box title is measured against the box's whole width.
            check(box, box->title(), box->fontMetrics().horizontalAdvance(box->title()),
                  box->width());
        }
    }
    return found;
}

void TestCaptions::saveScreenshot(const QString &name) const
{
    const QString folder = qEnvironmentVariable("TPV_SCREENSHOTS");
    // When the variable is unset or empty, no screenshot is taken and the test goes on.
    if (folder.isEmpty())
        return;
    // mkpath also makes any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    // A failed save fails the test.
    QVERIFY(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// A few days at a till: a printer added and a terminal's port changed
// from the panels, and a scale changed by another program.
void TestCaptions::recordSomeChanges(Connection &db)
{
    RecordedChange::make(db, "panel", "Impresoras: Guardar", {{"printer", "prnCod", 7}},
                         {"INSERT INTO printer VALUES (7, 'Star TSP143', '2')"});
    // The terminal's row is inserted directly before its recorded update, and the scale row
    // likewise, so each recorded update finds a row to change.
    db.execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon) "
               "VALUES ('3', 7, 'LPT1', '0')");
    RecordedChange::make(db, "panel", "Terminal: Guardar", {{"pconfig", "pconfTpv", "3"}},
                         {"UPDATE pconfig SET pconfPuerto = 'LPT2', pconfCajon = '1' "
                          "WHERE pconfTpv = '3'"});
    db.execute("INSERT INTO bascula VALUES (1, 2, 9600, 8, 'N', 1)");
    RecordedChange::make(db, "fuera", "cambiado fuera del programa", {{"bascula", "BasCod", 1}},
                         {"UPDATE bascula SET BasVel = 4800 WHERE BasCod = 1"});
}

void TestCaptions::everyScreenFitsAtOneSize_data()
{
    // navigation is the object name of the button that leads to the screen, left empty for the
    // access screen; screenshot is the PNG's file name.
    QTest::addColumn<QString>("navigation");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("access") << ""
                            << "access";
    QTest::newRow("connection") << "frameConn"
                                << "connection";
    QTest::newRow("terminals") << "PushButton2"
                               << "terminals";
    QTest::newRow("printers") << "PushButton1"
                              << "printers";
    QTest::newRow("scale") << "PushButton3"
                           << "scale";
    QTest::newRow("proximity") << "PushButton5"
                               << "proximity";
    QTest::newRow("cash") << "bt_cajon"
                          << "cash";
    QTest::newRow("history") << "btHistorial"
                             << "history";
}

void TestCaptions::everyScreenFitsAtOneSize()
{
    QFETCH(QString, navigation);
    QFETCH(QString, screenshot);
    // The access and connection screens are reached only through the locked window; the connection
    // screen appears once the access code has been accepted.
    if (navigation.isEmpty() || navigation == "frameConn") {
        QVERIFY(showLockedWindow(site->options()));
        if (navigation == "frameConn") {
            child<QLineEdit>("txacceso")->setText("KDWZ4");
            child<QPushButton>("btaceptar")->click();
        }
    } else {
        QVERIFY(openWindow(site->options()));
        // Changes are recorded before the history button is clicked, so the history screen has
        // entries to lay out.
        if (navigation == "btHistorial")
            recordSomeChanges(*window->session().main);
        child<QPushButton>(navigation)->click();
        if (navigation == "PushButton2") {
            // A terminal loaded, so that its name and printer show too.
            // The window takes no keys until the catalogue's lists are in.
            QVERIFY(waitForCatalogue(window->session()));
            auto *code = child<QLineEdit>("txtCodTPV");
            // Typing 3 and pressing Enter in the terminal code field loads terminal 3.
            QTest::keyClicks(code, "3");
            QTest::keyClick(code, Qt::Key_Return);
        }
    }
    const QStringList found = overflowing();
    // The failure message lists every overflow, one per line.
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    // The screenshot is taken only after the fit check passes, because a failing QVERIFY2 returns
    // from the test first.
    saveScreenshot(screenshot);
}

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
