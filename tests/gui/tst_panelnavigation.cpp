/*
 * Drives the main window by keyboard alone to check how focus and Enter move between the
 * configuration panels. kPanels ties each panel's navigation button to its frame, the field that
 * must take focus when it opens, and its Alt letter; every test opens a panel through
 * openByKeyboard and then walks the Tab order, the Alt letters, the unsaved-edit question or the
 * history panel. WindowFixture supplies the window, the recorded messages, child lookup and the
 * focused widget. init opens a fresh window for each test function and data row and cleanup closes
 * it, so no focus or record state carries from one row to the next.
 */
#include "CatalogueProbe.h"
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "RecordedChange.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
#include "gui/MainWindow.h"
#include "settings/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// The road between the panels at a till with a keyboard only: every panel
// can be left for every other and for "Salir", and an edit is never thrown
// away without a question.
namespace {

// One panel as the keyboard sees it: the object names of its navigation button, of the frame that
// button shows and of the field focused on opening, plus the letter that opens it with Alt.
struct Panel
{
    const char *navigation;
    const char *frame;
    const char *firstField;
    Qt::Key mnemonic;
};

// Kept in the Tab order of the navigation column, because tabRing builds its expected ring from
// this order; tests also take kPanels[0], kPanels[2] and kPanels[4] to be the terminal, scale and
// cash panels.
const Panel kPanels[] = {
    {"PushButton2", "frameConfig", "txtCodTPV", Qt::Key_T},
    {"PushButton1", "frameImpresora", "txtCod", Qt::Key_I},
    {"PushButton3", "frameBascula", "txtCodBas", Qt::Key_B},
    {"PushButton5", "frameProxi", "cbCOM", Qt::Key_P},
    {"bt_cajon", "framecash", "txt_cash1", Qt::Key_C},
    {"btHistorial", "frameHistorial", "grdCambios", Qt::Key_H},
};

// Linear search by navigation button name. It returns nullptr for any name outside kPanels, which
// is how everyPanelLeadsToEveryOther tells Salir (PushButton4) apart from a panel.
const Panel *panelNamed(const QString &navigation)
{
    for (const Panel &panel : kPanels) {
        if (navigation == QLatin1String(panel.navigation))
            return &panel;
    }
    return nullptr;
}

} // namespace

class TestPanelNavigation : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tabRing_data();
    void tabRing();
    void everyPanelLeadsToEveryOther_data();
    void everyPanelLeadsToEveryOther();
    void altLetterOpensEachPanel();
    void unsavedEdits_data();
    void unsavedEdits();
    void cashPanelExitAsksToo();
    void altHShowsTheHistoryOfTheRecordOnScreen_data();
    void altHShowsTheHistoryOfTheRecordOnScreen();

private:
    // Sends the key to whatever holds focus rather than to a fixed widget, so a run of calls
    // follows the focus as it moves; waitForCatalogue must then succeed before the test goes on.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), key, modifiers);
        QVERIFY(waitForCatalogue(window->session()));
    }
    void openByKeyboard(const Panel &panel);
    // Rows of the bascula table as "BasCod,BasVel", read straight from the main connection to see
    // what a save wrote; the seed in unsavedEdits reads "7,1200".
    QStringList scaleRows() const
    {
        return rowsOf(*window->session().main, "bascula", {"BasCod", "BasVel"});
    }
};

void TestPanelNavigation::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestPanelNavigation::init()
{
    QVERIFY(openWindow());
}

void TestPanelNavigation::cleanup()
{
    closeWindow();
}

// Opens a panel as a user would, with focus on its navigation button and Enter. The frame must
// then be visible and its first field focused, which every test below takes as its starting point.
void TestPanelNavigation::openByKeyboard(const Panel &panel)
{
    child(panel.navigation)->setFocus();
    type(Qt::Key_Return);
    QVERIFY(child(panel.frame)->isVisible());
    QCOMPARE(focused(), child(panel.firstField));
}

// lastStop is each panel's last widget in Tab order; one Tab from it must leave the panel for the
// navigation column.
void TestPanelNavigation::tabRing_data()
{
    QTest::addColumn<QString>("navigation");
    QTest::addColumn<QString>("lastStop");
    QTest::newRow("terminals") << "PushButton2"
                               << "cmdCopiarTPV";
    QTest::newRow("printers") << "PushButton1"
                              << "cmdEliminar";
    QTest::newRow("scale") << "PushButton3"
                           << "cmdEliminar";
    QTest::newRow("proximity") << "PushButton5"
                               << "cmdProbarProx";
    QTest::newRow("cash") << "bt_cajon"
                          << "PushButton7";
    QTest::newRow("history") << "btHistorial"
                             << "txtHistTexto";
}

// From lastStop, Tab must reach the panel's own button, the other buttons in kPanels order, Salir,
// and then wrap to the first field. For the printers row: PushButton1, PushButton2, PushButton3,
// PushButton5, bt_cajon, btHistorial, PushButton4, txtCod.
void TestPanelNavigation::tabRing()
{
    QFETCH(QString, navigation);
    QFETCH(QString, lastStop);
    const Panel &panel = *panelNamed(navigation);
    openByKeyboard(panel);
    // A record under way, so that Save and Delete are stops too.
    QStringList typed;
    // Printers need a code and a description, each followed by Enter; the scale needs only its
    // code; the other panels need nothing typed.
    if (navigation == "PushButton1")
        typed << "5"
              << "Epson TM-T20";
    else if (navigation == "PushButton3")
        typed << "7";
    for (const QString &text : typed) {
        QTest::keyClicks(focused(), text);
        type(Qt::Key_Return);
    }
    // Messages raised while the record was entered are dropped, so the last check covers only the
    // walk with Tab.
    messages->shown.clear();
    // After the panel's last stop: its own button, the others from the top,
    // "Salir", and round to its first field.
    QStringList ring{navigation};
    for (const Panel &other : kPanels) {
        if (other.navigation != navigation)
            ring << other.navigation;
    }
    ring << "PushButton4" << panel.firstField;
    child(lastStop)->setFocus();
    for (const QString &expected : ring) {
        type(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), expected);
    }
    // Shift+Tab runs the other way, back to the last stop.
    ring.removeLast();
    std::reverse(ring.begin(), ring.end());
    for (const QString &expected : ring + QStringList{lastStop}) {
        type(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused()->objectName(), expected);
    }
    QVERIFY(window->isVisible());
    QVERIFY(messages->shown.isEmpty());
}

// Every panel to every panel, itself included, plus Salir: 6 × 7 = 42 rows, named by frame.
void TestPanelNavigation::everyPanelLeadsToEveryOther_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    for (const Panel &from : kPanels) {
        for (const Panel &to : kPanels)
            QTest::addRow("%s to %s", from.frame, to.frame) << from.navigation << to.navigation;
        QTest::addRow("%s to Salir", from.frame) << from.navigation << "PushButton4";
    }
}

void TestPanelNavigation::everyPanelLeadsToEveryOther()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    openByKeyboard(*panelNamed(from));
    // Shift+Tab from the first field, as far as it takes, then Enter.
    for (int i = 0; i < 20 && focused()->objectName() != to; ++i)
        type(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused()->objectName(), to);
    QVERIFY(window->isVisible());
    type(Qt::Key_Return);
    // A null target is Salir, where Enter must hide the window; nothing was edited, so no row may
    // show or ask anything.
    if (const Panel *target = panelNamed(to)) {
        QVERIFY(child(target->frame)->isVisible());
        QCOMPARE(focused(), child(target->firstField));
        QVERIFY(window->isVisible());
    } else {
        QVERIFY(!window->isVisible());
    }
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(messages->asked.isEmpty());
}

// Starts on the first panel and then presses Alt with each letter in turn, the open panel's own
// letter included; the QTRY_ forms poll until the condition holds or time runs out. Alt+S at the
// end must close the window as Salir does.
void TestPanelNavigation::altLetterOpensEachPanel()
{
    openByKeyboard(kPanels[0]);
    for (const Panel &panel : kPanels) {
        // The words on the button stay; only a letter is underlined.
        QVERIFY(child<QPushButton>(panel.navigation)->text().contains('&'));
        type(panel.mnemonic, Qt::AltModifier);
        QTRY_VERIFY(child(panel.frame)->isVisible());
        QTRY_COMPARE(focused(), child(panel.firstField));
    }
    type(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!window->isVisible());
}

// Four ways of leaving an edited scale record, each with three answers (12 rows): Yes saves the
// speed and goes on, No keeps the stored row and goes on, Cancel keeps the row and stays.
void TestPanelNavigation::unsavedEdits_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("goesOn");
    const QStringList before{"7,1200"};
    const QStringList saved{"7,4800"};
    for (const char *road : {"navigate", "reload", "escape", "salir"}) {
        QTest::addRow("%s, yes", road) << road << int(MessagePath::Answer::Yes) << saved << true;
        QTest::addRow("%s, no", road) << road << int(MessagePath::Answer::No) << before << true;
        QTest::addRow("%s, cancel", road)
            << road << int(MessagePath::Answer::Cancel) << before << false;
    }
}

void TestPanelNavigation::unsavedEdits()
{
    QFETCH(QString, road);
    QFETCH(int, answer);
    QFETCH(QStringList, stored);
    QFETCH(bool, goesOn);
    // Scale 7 stored at speed 1200, so the "before" rows read "7,1200".
    window->session().main->execute(
        "INSERT INTO bascula (BasCod, BasCom, BasVel, BasBd, BasPar, BasStop) "
        "VALUES (7, 2, 1200, 8, 'n', 1)");
    openByKeyboard(kPanels[2]);
    QTest::keyClicks(focused(), "7");
    type(Qt::Key_Return);
    auto *speed = child<QComboBox>("cmbVel");
    speed->setFocus();
    // Changing the speed to 4800 is the only unsaved edit on the panel.
    speed->setCurrentText("4800");
    QVERIFY(speed->currentText() == "4800");
    // The answer is queued before the keystroke that leaves, because the question is asked while
    // that keystroke is handled.
    messages->answers << MessagePath::Answer(answer);

    auto *code = child<QLineEdit>("txtCodBas");
    // navigate presses Enter on the proximity button; reload replaces code 7 with 8 and presses
    // Enter; escape presses Escape in the code field; salir presses Enter on PushButton4.
    if (road == "navigate") {
        child("PushButton5")->setFocus();
        type(Qt::Key_Return);
    } else if (road == "reload") {
        code->setFocus();
        code->selectAll();
        QTest::keyClicks(code, "8");
        type(Qt::Key_Return);
    } else if (road == "escape") {
        code->setFocus();
        type(Qt::Key_Escape);
    } else {
        child("PushButton4")->setFocus();
        type(Qt::Key_Return);
    }

    // Whatever the answer and the road, exactly one question is asked.
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].text, "Hay cambios sin guardar. ¿Desea guardarlos?");
    QCOMPARE(scaleRows(), stored);
    if (!goesOn) {
        // Where the user was, with everything kept.
        QVERIFY(window->isVisible());
        QVERIFY(child("frameBascula")->isVisible());
        QCOMPARE(speed->currentText(), "4800");
        // The code the fields belong to, never one beside another's fields.
        QCOMPARE(code->text(), "7");
        return;
    }
    // After Yes or No, reload leaves code 8 as a new scale with an empty speed and the new-code
    // message, while escape and salir both close the window.
    if (road == "navigate") {
        QVERIFY(child("frameProxi")->isVisible());
    } else if (road == "reload") {
        QCOMPARE(code->text(), "8");
        QCOMPARE(messages->texts().last(), "Nuevo código de báscula");
        QVERIFY(speed->currentText().isEmpty());
    } else {
        QVERIFY(!window->isVisible());
    }
}

void TestPanelNavigation::cashPanelExitAsksToo()
{
    openByKeyboard(kPanels[4]);
    auto *path = child<QLineEdit>("txt_cash1");
    path->selectAll();
    QTest::keyClicks(path, "C:\\NUEVO\\");
    // PushButton7 leaves the cash panel; with the path still unsaved it asks, and Cancel keeps
    // both the panel and the typed path.
    child("PushButton7")->setFocus();
    messages->answers << MessagePath::Answer::Cancel;
    type(Qt::Key_Return);
    QVERIFY(child("framecash")->isVisible());
    QCOMPARE(path->text(), "C:\\NUEVO\\");
    // With no edit left, leaving asks nothing.
    messages->answers << MessagePath::Answer::Yes;
    child("bt_cajon")->setFocus();
    type(Qt::Key_Return);
    // rowsOf quotes text values, so the saved path shows as 'C:\NUEVO\'.
    QCOMPARE(rowsOf(*window->session().main, "Cashconnect", {"Rutafichero"}),
             QStringList{"'C:\\NUEVO\\'"});
    QCOMPARE(messages->asked.size(), 2);
    child("PushButton7")->setFocus();
    type(Qt::Key_Return);
    QVERIFY(child("framecash")->isHidden());
    QCOMPARE(messages->asked.size(), 2);
}

// Each row gives a panel, the table and key column it edits, a record code, an INSERT whose %1 is
// the key, and the name the history's table combo shows.
void TestPanelNavigation::altHShowsTheHistoryOfTheRecordOnScreen_data()
{
    QTest::addColumn<QString>("navigation");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("shown");
    QTest::newRow("printers") << "PushButton1"
                              << "printer"
                              << "prnCod"
                              << "7"
                              << "INSERT INTO printer VALUES (%1, 'Star', '2')"
                              << "Impresoras";
    QTest::newRow("scale") << "PushButton3"
                           << "bascula"
                           << "BasCod"
                           << "7"
                           << "INSERT INTO bascula VALUES (%1, 2, 9600, 8, 'N', 1)"
                           << "Báscula";
    QTest::newRow("terminals") << "PushButton2"
                               << "pconfig"
                               << "pconfTpv"
                               << "3"
                               << "INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto) VALUES "
                                  "('%1', 1, 'LPT1')"
                               << "Terminales";
}

void TestPanelNavigation::altHShowsTheHistoryOfTheRecordOnScreen()
{
    QFETCH(QString, navigation);
    QFETCH(QString, table);
    QFETCH(QString, keyColumn);
    QFETCH(QString, code);
    QFETCH(QString, insert);
    QFETCH(QString, shown);
    Connection &db = *window->session().main;
    // Two changes recorded on the same table, for key 1 and for the record's own code; their ids
    // must rise, and the history opened with Alt+H must list only the second, the one whose key
    // matches the record on screen.
    const qint64 other = RecordedChange::make(db, "panel", "Otro: Guardar",
                                              {{table, keyColumn, "1"}}, {insert.arg("1")});
    const qint64 own = RecordedChange::make(db, "panel", "Este: Guardar",
                                            {{table, keyColumn, code}}, {insert.arg(code)});
    QVERIFY(other > 0 && own > other);
    openByKeyboard(*panelNamed(navigation));
    QTest::keyClicks(focused(), code);
    type(Qt::Key_Return);

    type(Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(child("frameHistorial")->isVisible());
    QCOMPARE(focused(), child("grdCambios"));
    QCOMPARE(child<QComboBox>("cmbHistTabla")->currentText(), shown);
    QCOMPARE(child<QLineEdit>("txtHistClave")->text(), code);
    const QAbstractItemModel *list = child<QTableView>("grdCambios")->model();
    QCOMPARE(list->rowCount(), 1);
    // The grid's first column holds the change id returned by RecordedChange::make.
    QCOMPARE(list->index(0, 0).data().toLongLong(), own);

    // Escape leaves it for its own button; the rest is a Tab away.
    type(Qt::Key_Escape);
    QVERIFY(!child("frameHistorial")->isVisible());
    // Focus goes back to the history's own navigation button.
    QCOMPARE(focused(), child("btHistorial"));
    QVERIFY(window->isVisible());
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(messages->asked.isEmpty());
}

QTEST_MAIN(TestPanelNavigation)
#include "tst_panelnavigation.moc"
