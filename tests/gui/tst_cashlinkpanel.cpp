/*
 * Tests the cash link panel, which reads a file path from the Cashconnect table, shows it in one
 * field and writes it back in upper case when Grabar is clicked. Each test gets a new PanelHost,
 * which holds the database, the recording message path and the window that holds the panel. open
 * shows the panel and reads the table again. The tests type through key clicks, then compare the
 * table's rows, the messages shown with their titles and icons, and where focus lands.
 */
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "PanelHost.h"
#include "db/Connection.h"
#include "gui/CashLinkPanel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Column list for rowsOf, which gives each row as quoted values, so an empty text reads ''.
const QStringList kPath{"Rutafichero"};
const QString kTitle = QStringLiteral("CashConnect");

} // namespace

class TestCashLinkPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void freshDatabaseOpensWithTheEmptyPath();
    void emptyTableShowsTheDefaultFolder();
    void storesUpperCaseAndSaysSo();
    void twoRowsOnlyTheFirstCounts();
    void tooLongPathIsRefused();
    void exitHidesThePanel();
    void failedWriteIsNeverRecorded();
    void failedReadLeavesGrabarOff();

private:
    QLineEdit *path() const { return control<QLineEdit>(host->window(), "txt_cash1"); }
    QPushButton *grabar() const { return control<QPushButton>(host->window(), "PushButton6"); }
    QStringList rows() const { return rowsOf(host->db(), "Cashconnect", kPath); }
    void type(const QString &text);

    std::unique_ptr<PanelHost> host;
};

void TestCashLinkPanel::init()
{
    host = std::make_unique<PanelHost>();
    // The panel is created with the host's window as its parent and handed to the host before it
    // is opened.
    host->adopt(new CashLinkPanel(host->session, host->messages, host->window()));
    host->open();
}

void TestCashLinkPanel::cleanup()
{
    host.reset();
}

void TestCashLinkPanel::type(const QString &text)
{
    // The field is cleared by selecting all and pressing Backspace, so the panel sees only key
    // edits and never a setText.
    path()->setFocus();
    path()->selectAll();
    QTest::keyClick(path(), Qt::Key_Backspace);
    QTest::keyClicks(path(), text);
}

void TestCashLinkPanel::freshDatabaseOpensWithTheEmptyPath()
{
    // A fresh database has one row with an empty path, and for this panel the host's save and
    // delete buttons stay disabled.
    QVERIFY(path()->text().isEmpty());
    QVERIFY(!host->saveButton()->isEnabled());
    QVERIFY(!host->deleteButton()->isEnabled());
    QCOMPARE(host->focused(), path());
    QCOMPARE(grabar()->text(), QStringLiteral("Grabar"));
    QCOMPARE(control<QPushButton>(host->window(), "PushButton7")->text(), QStringLiteral("Salir"));
}

void TestCashLinkPanel::emptyTableShowsTheDefaultFolder()
{
    // With no row at all, the panel offers its default folder, and Grabar stores that folder as a
    // new row.
    host->db().execute("DELETE FROM Cashconnect");
    host->open();
    QCOMPARE(path()->text(), QStringLiteral("C:\\TALPIRON\\TPV\\RUTACASH\\"));
    grabar()->click();
    QCOMPARE(rows(), QStringList{"'C:\\TALPIRON\\TPV\\RUTACASH\\'"});
}

void TestCashLinkPanel::storesUpperCaseAndSaysSo()
{
    type("d:\\enlace\\caja");
    // Enter in the path field moves focus to Grabar.
    QTest::keyClick(path(), Qt::Key_Return);
    QCOMPARE(host->focused(), grabar());
    grabar()->click();
    QCOMPARE(rows(), QStringList{"'D:\\ENLACE\\CAJA'"});
    // Stored, and the folder no one has made on this machine is said.
    QCOMPARE(host->messages.shown.size(), 2);
    QCOMPARE(host->messages.shown[1].title, QStringLiteral("Atención"));
    QVERIFY(host->messages.shown[1].text.startsWith(
        QStringLiteral("La carpeta del enlace Cash D:\\ENLACE\\CAJA no existe")));
    QCOMPARE(host->messages.shown[0].text, QStringLiteral("datos grabados"));
    QCOMPARE(host->messages.shown[0].title, kTitle);
    QCOMPARE(host->messages.shown[0].icon, MessagePath::Icon::Information);
    // The field keeps what was typed until the panel is opened again.
    QCOMPARE(path()->text(), QStringLiteral("d:\\enlace\\caja"));
    host->open();
    QCOMPARE(path()->text(), QStringLiteral("D:\\ENLACE\\CAJA"));
}

void TestCashLinkPanel::twoRowsOnlyTheFirstCounts()
{
    // With two rows, only the first is shown and only the first is rewritten; the second keeps its
    // value.
    host->db().execute("UPDATE Cashconnect SET Rutafichero = 'A:\\'");
    host->db().execute("INSERT INTO Cashconnect (Rutafichero) VALUES ('B:\\')");
    host->open();
    QCOMPARE(path()->text(), QStringLiteral("A:\\"));
    type("c:\\x");
    grabar()->click();
    QCOMPARE(rows(), (QStringList{"'C:\\X'", "'B:\\'"}));
}

void TestCashLinkPanel::tooLongPathIsRefused()
{
    // 101 characters is one over the limit of 100, so nothing is written and focus returns to the
    // field.
    type(QString(101, 'a'));
    grabar()->click();
    QCOMPARE(host->messages.texts(),
             QStringList{"La ruta del fichero de enlace no puede tener más de 100 caracteres; "
                         "no se ha grabado."});
    QCOMPARE(host->messages.shown[0].title, kTitle);
    QCOMPARE(rows(), QStringList{"''"});
    QCOMPARE(host->focused(), path());
}

void TestCashLinkPanel::exitHidesThePanel()
{
    type("d:\\sin grabar");
    // The spy counts the panel's dismissed signal. Salir must emit it once, hide only the panel
    // and leave what was typed unsaved.
    QSignalSpy dismissed(host->window()->findChild<WorkPanel *>("framecash"),
                         &WorkPanel::dismissed);
    control<QPushButton>(host->window(), "PushButton7")->click();
    QCOMPARE(dismissed.size(), 1);
    QVERIFY(host->window()->findChild<QWidget *>("framecash")->isHidden());
    QVERIFY(host->window()->isVisible());
    QCOMPARE(rows(), QStringList{"''"});
}

void TestCashLinkPanel::failedWriteIsNeverRecorded()
{
    type("d:\\enlace");
    host->db().execute("PRAGMA query_only = 1");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("grabar.*readonly"));
    grabar()->click();
    // Only the error is shown; no confirmation follows it.
    QCOMPARE(host->messages.shown.size(), 1);
    QVERIFY(
        host->messages.last().startsWith("No se ha podido grabar la ruta del fichero de enlace"));
    QCOMPARE(host->messages.shown[0].title, kTitle);
    QCOMPARE(host->messages.shown[0].icon, MessagePath::Icon::Critical);
    // Writes are allowed again before the rows are read back.
    host->db().execute("PRAGMA query_only = 0");
    QCOMPARE(rows(), QStringList{"''"});
}

void TestCashLinkPanel::failedReadLeavesGrabarOff()
{
    // With the table gone the read fails; the panel says so and leaves Grabar disabled.
    host->db().execute("DROP TABLE Cashconnect");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("leer.*Cashconnect"));
    host->open();
    QVERIFY(host->messages.last().startsWith("No se ha podido leer la ruta del fichero de enlace"));
    QVERIFY(!grabar()->isEnabled());
}

QTEST_MAIN(TestCashLinkPanel)
#include "tst_cashlinkpanel.moc"
