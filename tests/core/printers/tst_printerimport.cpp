/*
 * Tests PrinterImport, which reads the printer list file under a site root that plays drive C: and
 * writes its rows into the printer table. Each test builds a fresh system database with an empty
 * printer table and puts a file, folder, FIFO, link or oversized file where the list is looked
 * for. It then runs the import inside a transaction, as start-up does, and checks the rows, the
 * summary, the progress calls or the DbError thrown. The summary is empty when there is nothing to
 * report; otherwise it says what was imported, left out or not found.
 */
#include "ConfiguredSystem.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "printers/PrinterImport.h"
#include "schema/ConfigurationTables.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

namespace {

const QString kListDirectory = "/talpiron/tpv/";

// A system database with a freshly created, empty printer table.
std::unique_ptr<Connection> printerTable(SiteFixture &site)
{
    // A fresh system database, opened, with the printer table made from its schema definition.
    site.createSystemDatabase();
    auto db = site.openSystem();
    db->execute(ConfigurationTables::printer().create);
    return db;
}

// As at start-up: inside the table's creation transaction.
void runImport(PrinterImport &import, Connection &db)
{
    // commit() is reached only if run() returns normally; if it throws, the transaction is never
    // committed.
    Transaction transaction(db);
    import.run(db);
    transaction.commit();
}

QByteArray lines(int count, const QByteArray &line)
{
    // count copies of line end to end, to build long lists.
    QByteArray result;
    for (int i = 0; i < count; ++i)
        result += line;
    return result;
}

} // namespace

class TestPrinterImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheList_data();
    void readsTheList();
    void summaryNamesTenLinesAtMost();
    void reportsProgress();
    void writeFailuresAreDbErrors_data();
    void writeFailuresAreDbErrors();
};

void TestPrinterImport::readsTheList_data()
{
    QTest::addColumn<QString>("fileName"); // empty: no file; ending in /: a directory
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<QString>("expectedSummary"); // empty: nothing to tell

    // Rows keep the file's order, 9, 3, 7, and a description may hold a |.
    QTest::newRow("Windows-1252 text, file order")
        << "p.inf" << QByteArray("9|Peque\xF1o t\xE9rmico 80 \x80*1\r\n3|*0\r\n7|Modelo A|B*2\r\n")
        << QStringList{"9,'Pequeño térmico 80 €','1'", "3,'','0'", "7,'Modelo A|B','2'"}
        << QString();
    // Saved as UTF-8 by a newer editor, with or without its mark.
    QTest::newRow("UTF-8 with BOM") << "p.inf"
                                    << QByteArray("\xEF\xBB\xBF"
                                                  "9|\xC3\x91"
                                                  "and\xC3\xBA 80 \xE2\x82\xAC*1\r\n")
                                    << QStringList{"9,'Ñandú 80 €','1'"} << QString();
    QTest::newRow("UTF-8 without BOM")
        << "p.inf"
        << QByteArray("9|\xC3\x91"
                      "and\xC3\xBA*1\r\n3|Caj\xC3\xB3n*0")
        << QStringList{"9,'Ñandú','1'", "3,'Cajón','0'"} << QString();
    // The file is found whatever the case of its name.
    QTest::newRow("name in another case")
        << "P.INF" << QByteArray("5|X*1") << QStringList{"5,'X','1'"} << QString();
    // Lines holding nothing but line ends give no rows and no summary.
    QTest::newRow("empty list") << "p.inf" << QByteArray("\r\n\r\n") << QStringList() << QString();
    QTest::newRow("bad lines left out")
        << "p.inf" << QByteArray("1|A*0\r\nsin separadores\r\n\r\n2|B*12\r\nX|C*1\r\n3|D*2\r")
        << QStringList{"1,'A','0'", "3,'D','2'"}
        << "Se han importado 2 impresoras de c:\\talpiron\\tpv\\p.inf.\n"
           "Se han descartado 3 líneas que no tienen el formato código|descripción*tipo:\n"
           "línea 2: falta el separador |\n"
           "línea 4: el tipo debe ser un solo carácter\n"
           "línea 5: el código no es un número entero";
    // An empty fileName makes no file; readsTheList replaces ROOT with the real site root.
    QTest::newRow("missing")
        << QString() << QByteArray() << QStringList()
        << "No se ha encontrado el fichero de impresoras compatibles c:\\talpiron\\tpv\\p.inf en "
           "la carpeta ROOT, que hace de unidad C:. La tabla de impresoras queda vacía.";
    // Nothing but a regular file of sensible size is read: a FIFO would hang
    // the first start inside the printer table's transaction.
    const QString unreadable = "No se ha podido leer el fichero de impresoras compatibles "
                               "c:\\talpiron\\tpv\\p.inf: %1. La tabla de impresoras queda vacía.";
    QTest::newRow("a folder") << "p.inf/" << QByteArray() << QStringList()
                              << unreadable.arg("es una carpeta, no un fichero");
    const QString notRegular =
        "no es un fichero normal (es una tubería, un dispositivo o un socket)";
    QTest::newRow("a FIFO") << "fifo:p.inf" << QByteArray() << QStringList()
                            << unreadable.arg(notRegular);
    // The link leads to a character device, refused as not a regular file.
    QTest::newRow("a link to /dev/zero")
        << "zero:p.inf" << QByteArray() << QStringList() << unreadable.arg(notRegular);
    // A file one byte over kMaxListBytes.
    QTest::newRow("too large") << "large:p.inf" << QByteArray() << QStringList()
                               << unreadable.arg("es demasiado grande (más de 32.0 MiB)");
}

void TestPrinterImport::readsTheList()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expectedRows);
    QFETCH(QString, expectedSummary);
    SiteFixture site;
    const auto db = printerTable(site);
    // section(':', -1) drops the fifo:, zero: or large: prefix, leaving the file name.
    const QString path = site.root() + kListDirectory + fileName.section(':', -1);
    if (fileName.endsWith('/')) {
        QVERIFY(QDir().mkpath(path));
    } else if (fileName.startsWith("fifo:")) {
        // Makes a named pipe at the list's path.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    } else if (fileName.startsWith("zero:")) {
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (fileName.startsWith("large:")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize grows the file one byte past the limit without writing any content.
        QVERIFY(file.resize(PrinterImport::kMaxListBytes + 1));
    } else if (!fileName.isEmpty()) {
        QFile file(site.root() + kListDirectory + fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // DriveRoot wraps the site root as the folder standing for C:.
    PrinterImport import{DriveRoot(site.root())};
    runImport(import, *db);
    QCOMPARE(printerRows(*db), expectedRows);
    // value_or turns no summary into an empty string, matching the rows whose expected summary is
    // empty.
    QCOMPARE(import.summary().value_or(QString()), expectedSummary.replace("ROOT", site.root()));
}

void TestPrinterImport::summaryNamesTenLinesAtMost()
{
    SiteFixture site;
    const auto db = printerTable(site);
    site.writePrinterList("1|A*0\r\n" + lines(13, "malformada\r\n"));
    PrinterImport import{DriveRoot(site.root())};
    runImport(import, *db);
    const QString summary = import.summary().value_or(QString());
    QVERIFY(summary.startsWith("Se ha importado 1 impresora de"));
    QVERIFY(summary.contains("Se han descartado 13 líneas"));
    QCOMPARE(summary.count("\nlínea "), 10);
    QVERIFY(summary.contains("línea 11: falta el separador |"));
    QVERIFY(summary.endsWith("\n… y 3 más."));
}

void TestPrinterImport::reportsProgress()
{
    SiteFixture site;
    const auto db = printerTable(site);
    // 2500 identical lines, all with code 1.
    site.writePrinterList(lines(2500, "1|A*0\r\n"));
    QList<QPair<qint64, qint64>> calls;
    // The callback is given the lines done and the total.
    PrinterImport import(DriveRoot(site.root()), [&calls](qint64 done, qint64 total) {
        calls.append({done, total});
    });
    runImport(import, *db);
    // Called after every 1000 rows and once at the end, so 2500 rows give three calls.
    QCOMPARE(calls, (QList<QPair<qint64, qint64>>{{1000, 2500}, {2000, 2500}, {2500, 2500}}));
    // Every line is imported even though the code repeats.
    QCOMPARE(import.imported(), 2500);
}

// The rows go to SQLite directly: its errors must still come out as the
// conditions the rest of the program knows.
void TestPrinterImport::writeFailuresAreDbErrors_data()
{
    QTest::addColumn<QString>("sabotage");
    QTest::addColumn<DbCondition>("expected");
    QTest::addColumn<QString>("engineText");
    // With the table dropped the insert fails with "no such table", which maps to TableMissing.
    QTest::newRow("no printer table")
        << "DROP TABLE printer" << DbCondition::TableMissing << "no such table";
    // A trigger aborting every insert gives an error with no condition of its own, Other, whose
    // engine text keeps the trigger's message.
    QTest::newRow("row refused") << "CREATE TRIGGER refuse BEFORE INSERT ON printer "
                                    "BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END"
                                 << DbCondition::Other << "fila rechazada";
}

void TestPrinterImport::writeFailuresAreDbErrors()
{
    QFETCH(QString, sabotage);
    QFETCH(DbCondition, expected);
    QFETCH(QString, engineText);
    SiteFixture site;
    const auto db = printerTable(site);
    site.writePrinterList("1|A*0\r\n");
    db->execute(sabotage);
    try {
        // Run with no transaction around it; the failure must leave run() as a DbError.
        PrinterImport{DriveRoot(site.root())}.run(*db);
        QFAIL("the import did not fail");
    } catch (const DbError &error) {
        QCOMPARE(error.condition(), expected);
        QVERIFY2(error.engineText().contains(engineText), qPrintable(error.engineText()));
    }
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPrinterImport)
#include "tst_printerimport.moc"
