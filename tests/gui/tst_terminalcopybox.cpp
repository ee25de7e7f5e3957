/*
 * Drives the terminal panel's "copy to other terminals" box by keyboard alone and checks what the
 * copy writes to pconfig and tpvconfig_cambios. init seeds terminals 3 and 5, opens the panel and
 * waits for its catalogue. The box is modal, so each test first hands onBox the keys to press and
 * only then opens the box. onBox runs them from a polling timer once the box is active. When the
 * callback has run, onBox sets acted, which the test waits on with QTRY_VERIFY before reading the
 * rows back through rowOf and changeSets on its own systemDb connection.
 */
#include "CatalogueProbe.h"
#include "Controls.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
#include "gui/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

// "Copiar a otros TPV…" on the terminal panel, by keyboard, on the stand-in
// catalogue (1, 2, 3, 5, 6 registered; 05 too, a code pconfig cannot hold).

class TestTerminalCopyBox : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void previewThenCopyByKeyboard();
    void escapeWritesNothing();
    void aTargetChangedMeanwhileIsAsked();
    void unsavedEditsAreAskedAboutFirst();

private:
    // Acts on the box once it is up (after the catalogue's wait).
    void onBox(std::function<void(QDialog *, QTreeWidget *)> act);
    // Types the terminal code and confirms it with Return so the panel loads that terminal, then
    // presses the copy button with Return; onBox must already be armed, since the box that opens
    // is modal.
    void openBoxFor(const QString &terminal);
    // Texts of one column over the top-level rows, in the list's order; nested items are not
    // visited.
    QStringList column(QTreeWidget *list, int column) const;
    // One terminal's printer, port, drawer kind, drawer port and logo flag as a single
    // comma-joined string of SQLite quote() literals, so text keeps its quotes and numbers do not:
    // terminal 3 as seeded gives "1,'LPT1','2','3',-1"; a null QString when the terminal has no
    // row.
    QString rowOf(const QString &terminal) const;
    // Number of rows in tpvconfig_cambios; tests take it before and after a copy to see whether
    // exactly one change set was recorded.
    qint64 changeSets() const;

    // Connection of the test's own to the system database: it seeds rows, changes them behind the
    // open box, and reads the results; opened in init and dropped in cleanup before the window
    // closes.
    std::unique_ptr<Connection> systemDb;
    // Set by onBox's timer only after the callback returned; init clears it so a test never waits
    // on the previous test's box.
    bool acted = false;
};

void TestTerminalCopyBox::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestTerminalCopyBox::init()
{
    QVERIFY(openWindow());
    systemDb = site->openSystem();
    // Terminal 3 gets printer 1 on LPT1, a serial drawer on port 3 and the logo on, as the copy's
    // source; terminal 5 gets COM2 and no drawer, a row that a copy must overwrite.
    systemDb->execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, "
                      "pconfCajPuerto, pconflogo, pconfidioma, Cashruta) VALUES "
                      "('3', 1, 'LPT1', '2', '3', -1, '1', '\\'), "
                      "('5', 1, 'COM2', '0', '1', 0, '1', '\\')");
    // Opens the terminal panel; its lists arrive later, hence the wait for the session's catalogue
    // before any test types into it.
    child<QPushButton>("PushButton2")->click();
    QVERIFY(waitForCatalogue(window->session()));
    // Cleared after the panel is ready, so no stale value can satisfy a test's QTRY_VERIFY early.
    acted = false;
}

void TestTerminalCopyBox::cleanup()
{
    systemDb.reset();
    closeWindow();
}

void TestTerminalCopyBox::onBox(std::function<void(QDialog *, QTreeWidget *)> act)
{
    // Polled every 20 ms because nothing signals when the modal box comes up, and it comes up only
    // after the catalogue's wait.
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, act] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Any other modal widget, or none, is skipped, so the callback runs only on the copy box
        // itself.
        if (!box || box->objectName() != "frmCopiarTPV")
            return;
        // Stopped and released before acting, so the keys sent by the callback, which may open
        // nested event loops, cannot fire the timer a second time; deleteLater because the timer
        // is still inside its own timeout.
        poll->deleteLater();
        poll->stop();
        act(box, control<QTreeWidget>(box, "lstDestinos"));
        // Reached only when act returned normally: a failing QCOMPARE inside act returns from the
        // lambda first, leaving acted false, so the outer QTRY_VERIFY fails as well.
        acted = true;
    });
    poll->start(20);
}

void TestTerminalCopyBox::openBoxFor(const QString &terminal)
{
    auto *code = child<QLineEdit>("txtCodTPV");
    code->setFocus();
    QTest::keyClicks(code, terminal);
    QTest::keyClick(code, Qt::Key_Return);
    child<QPushButton>("cmdCopiarTPV")->setFocus();
    QTest::keyClick(child<QPushButton>("cmdCopiarTPV"), Qt::Key_Return);
}

QStringList TestTerminalCopyBox::column(QTreeWidget *list, int column) const
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

QString TestTerminalCopyBox::rowOf(const QString &terminal) const
{
    // quote() renders each column as an SQL literal, so a null, a number and a string each show
    // distinctly in the one string compared.
    const Recordset row = systemDb->query(
        "SELECT quote(pconfCod) || ',' || quote(pconfPuerto) || ',' || quote(pconfCajon) || ',' "
        "|| quote(pconfCajPuerto) || ',' || quote(pconflogo) AS r FROM pconfig WHERE pconfTpv = ?",
        {terminal});
    return row.atEnd() ? QString() : row.value("r").toString();
}

qint64 TestTerminalCopyBox::changeSets() const
{
    return systemDb->query("SELECT count(*) AS n FROM tpvconfig_cambios").value("n").toLongLong();
}

void TestTerminalCopyBox::previewThenCopyByKeyboard()
{
    onBox([this](QDialog *box, QTreeWidget *list) {
        // Targets are the registered terminals other than the source 3, without 05. Terminal 1,
        // with no row yet, previews as "nuevo", while terminal 5 (row index 2) previews its stored
        // port. Row 3 is terminal 6, whose check state shows what Ctrl+A and Ctrl+Shift+A did.
        QCOMPARE(column(list, 0), (QStringList{"1", "2", "5", "6"}));
        QCOMPARE(column(list, 2).at(0), "nuevo");
        QVERIFY2(column(list, 2).at(2).startsWith("Nombre del puerto: "),
                 qPrintable(column(list, 2).at(2)));
        QCOMPARE(box->focusWidget(), list);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list->topLevelItem(3)->checkState(0), Qt::Checked);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(list->topLevelItem(3)->checkState(0), Qt::Unchecked);
        // 1 and 5, by the arrows and Space.
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!box->isVisible());
    });
    const qint64 before = changeSets();
    openBoxFor("3");
    QTRY_VERIFY(acted);
    // Both targets now hold terminal 3's printer, port, drawer and logo values; terminal 2 was not
    // checked and still has no row.
    QCOMPARE(rowOf("1"), "1,'LPT1','2','3',-1");
    QCOMPARE(rowOf("5"), "1,'LPT1','2','3',-1");
    QCOMPARE(rowOf("2"), QString());
    // One change set for the whole copy, its origen naming the source and the targets in list
    // order.
    QCOMPARE(changeSets(), before + 1);
    QCOMPARE(systemDb->query("SELECT origen FROM tpvconfig_cambios ORDER BY id DESC")
                 .value("origen")
                 .toString(),
             "Terminal: copiar TPV 3 a 1, 5");
    // The copy's warning came once, naming every drawer on the port.
    QCOMPARE(messages->shown.size(), 1);
    QVERIFY2(messages->last().startsWith("El COM 3 lo usan a la vez el cajón del TPV 3, el cajón "
                                         "del TPV 5 y el cajón del TPV 1."),
             qPrintable(messages->last()));
    // Offscreen, a closed box does not activate the window again: its focus widget tells.
    QCOMPARE(focused(), child("cmdCopiarTPV"));
}

void TestTerminalCopyBox::escapeWritesNothing()
{
    onBox([this](QDialog *box, QTreeWidget *list) {
        // Every target is checked before Escape, so an unchanged count and terminal 5's original
        // COM2 row show that Escape discards the whole selection.
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!box->isVisible());
    });
    const qint64 before = changeSets();
    openBoxFor("3");
    QTRY_VERIFY(acted);
    QCOMPARE(changeSets(), before);
    QCOMPARE(rowOf("5"), "1,'COM2','0','1',0");
}

void TestTerminalCopyBox::aTargetChangedMeanwhileIsAsked()
{
    // The first answer is queued before the box opens; the confirmation consumes it when Return
    // finds terminal 5 changed.
    messages->answers = {MessagePath::Answer::No};
    onBox([this](QDialog *box, QTreeWidget *list) {
        // Row 2 is terminal 5, the only target checked.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        // Another program, while the box is up.
        systemDb->execute("UPDATE pconfig SET pconfPuerto = 'COM4' WHERE pconfTpv = '5'");
        QTest::keyClick(list, Qt::Key_Return);
        // "No" keeps the box open with the selection, and the list is refreshed from the database.
        QVERIFY(box->isVisible());
        QCOMPARE(messages->asked.size(), 1);
        QCOMPARE(messages->asked.at(0).text,
                 "La configuración de TPV 5 ha cambiado en la base de datos desde que se "
                 "mostró. ¿Desea copiar igualmente?");
        // The list shows what is there now, and "Sí" copies over it.
        QVERIFY(list->topLevelItem(2)->text(2).contains("COM4"));
        messages->answers = {MessagePath::Answer::Yes};
        // Changed once more after the refresh, so the second Return again finds the row differs
        // from what is shown; the queued Yes then copies over COM7.
        systemDb->execute("UPDATE pconfig SET pconfPuerto = 'COM7' WHERE pconfTpv = '5'");
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!box->isVisible());
    });
    openBoxFor("3");
    QTRY_VERIFY(acted);
    // Terminal 5 ends with terminal 3's values, not COM7.
    QCOMPARE(rowOf("5"), "1,'LPT1','2','3',-1");
}

void TestTerminalCopyBox::unsavedEditsAreAskedAboutFirst()
{
    auto *code = child<QLineEdit>("txtCodTPV");
    code->setFocus();
    QTest::keyClicks(code, "3");
    QTest::keyClick(code, Qt::Key_Return);
    // An unsaved change to terminal 3's port, which the copy button must ask about before opening
    // the box.
    child<QLineEdit>("txtNomPuerto")->setText("LPT2");
    messages->answers = {MessagePath::Answer::Cancel};
    child<QPushButton>("cmdCopiarTPV")->click();
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked.at(0).text, "Hay cambios sin guardar. ¿Desea guardarlos?");
    // Cancelar: no box, the edits still there.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(child<QLineEdit>("txtNomPuerto")->text(), "LPT2");

    // Sí: saved, the box shown, and after it the terminal as now stored.
    onBox([](QDialog *, QTreeWidget *list) { QTest::keyClick(list, Qt::Key_Escape); });
    messages->answers = {MessagePath::Answer::Yes};
    child<QPushButton>("cmdCopiarTPV")->click();
    QTRY_VERIFY(acted);
    // The Yes answer saved the edited port before the box was shown.
    QCOMPARE(rowOf("3"), "1,'LPT2','2','3',-1");
    // After the box closes the panel shows terminal 3 again, as now stored, with its name label
    // filled.
    QCOMPARE(child<QLineEdit>("txtCodTPV")->text(), "3");
    QCOMPARE(child<QLineEdit>("txtNomPuerto")->text(), "LPT2");
    QVERIFY(!child<QLabel>("lbNomTPV")->text().isEmpty());
}

QTEST_MAIN(TestTerminalCopyBox)
#include "tst_terminalcopybox.moc"
