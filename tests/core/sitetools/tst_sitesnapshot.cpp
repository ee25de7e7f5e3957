/*
 * Tests SiteSnapshot, the JSON settings file of a site's tables, and SiteDiff, which compares two
 * snapshots. An export is SiteSnapshot::read on a filled site followed by toJson. fromJson checks
 * a file against a target connection and either returns a snapshot or nothing plus a reason, and
 * replaceInto then writes an accepted snapshot. The tests hold several rules: a round trip gives
 * the same bytes, and a refused file or a failed write leaves the target's rows as they were. A
 * dry-run diff names only real changes, and the reported problem does not depend on key order or
 * on where reading stops.
 */
#include "ConfiguredSystem.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "sitetools/SiteDiff.h"
#include "sitetools/SiteSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A site with every table, as the first start leaves it, and a con row.
std::unique_ptr<Connection> bootstrapped(SiteFixture &site)
{
    // The con row is the same on every site built here, which is why the dry-run diff sees no
    // change in con.
    auto db = openConfiguredSystem(site);
    site.addConRow("8", "CAJA1\\TPV", "BARSCAT");
    return db;
}

void fill(Connection &db)
{
    // Non-ASCII text, and a code too large for 16 bits, both have to come back unchanged.
    db.execute("INSERT INTO printer VALUES (5, 'Epson TM-T20 «€»', '0'), (70000, 'Ñandú', '2')");
    // Enviosp is NULL, which roundTripIsByteForByte checks survives as a NULL and not as text.
    db.execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, pconfCajPuerto, "
               "pconflogo, pconfsiempre, pconfidioma, Enviarsp, Suprcargos, agruparcargos, "
               "Enviosp, idPerfil, Proximidad, Cashconnect, CashRuta) VALUES "
               "('3', 1, 'COM1', '1', '2', -1, 0, '0', -1, 0, -1, NULL, 12, 0, -1, 'C:\\CASH\\')");
    // Two rows with the same code 7, in stored order. The round trip checks the first one still
    // comes first.
    db.execute("INSERT INTO bascula VALUES (7, 1, 9600, 8, 'N', 1), (7, 2, 4800, 7, 'E', 2)");
    db.execute("UPDATE Cashconnect SET Rutafichero = 'C:\\CASHLINK\\'");
}

// The settings file of a working till with a little of everything.
QByteArray workingSiteExport()
{
    // Each call builds a fresh site, so every call returns bytes that depend only on fill(). Other
    // tests compare a second site's export against it.
    SiteFixture working;
    auto db = bootstrapped(working);
    fill(*db);
    return SiteSnapshot::read(*db).toJson();
}

QByteArray withRoot(const QByteArray &json, const std::function<void(QJsonObject &)> &edit)
{
    // A file that does not parse yields an empty object, and the edit then works on that.
    QJsonObject root = QJsonDocument::fromJson(json).object();
    edit(root);
    return QJsonDocument(root).toJson();
}

// Edits one table of the file.
QByteArray withTable(const QByteArray &json, int index,
                     const std::function<void(QJsonObject &)> &edit)
{
    // Qt's JSON containers hold copies, so the table is copied out, edited, and written back into
    // the array and then the root. Skipping any step would lose the edit.
    return withRoot(json, [&](QJsonObject &root) {
        QJsonArray tables = root["tablas"].toArray();
        QJsonObject table = tables[index].toObject();
        edit(table);
        tables[index] = table;
        root["tablas"] = tables;
    });
}

// The same document with every object's keys in the reverse of Qt's order,
// as a hand-written file may have them: rows before columns, tables before
// the format.
QByteArray reversedKeys(const QJsonValue &value)
{
    // QJsonObject iterates keys in sorted order. Prepending each member reverses that, so a
    // table's "filas" comes before "columnas".
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QByteArrayList members;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            members.prepend(reversedKeys(it.key()) + ':' + reversedKeys(it.value()));
        return '{' + members.join(',') + '}';
    }
    if (value.isArray()) {
        QByteArrayList items;
        for (const QJsonValue &item : value.toArray())
            items << reversedKeys(item);
        return '[' + items.join(',') + ']';
    }
    // QJsonDocument only serializes an array or an object, so a scalar is wrapped in a one-item
    // array and the brackets are cut off. For example, the string x gives ["x"], then "x".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

class TestSiteSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripIsByteForByte();
    void badFilesAreRefusedWholesale_data();
    void badFilesAreRefusedWholesale();
    void failureOnTheLastRowLeavesTheOldRows();
    void dryRunSaysWhatWouldChange();
    void dryRunTellsNoChangeForRowsThatOnlyMoved_data();
    void dryRunTellsNoChangeForRowsThatOnlyMoved();
    void aLongFileReadsTheSameWhenItsBytesAreLetGo();
    void keysInAnyOrderReadTheSame();
    void theFirstProblemIsToldWhereverItComes_data();
    void theFirstProblemIsToldWhereverItComes();
};

void TestSiteSnapshot::roundTripIsByteForByte()
{
    const QByteArray exported = workingSiteExport();

    SiteFixture fresh;
    auto to = bootstrapped(fresh);
    QString problem;
    // fromJson checks the file against the target connection's own tables and columns.
    const auto incoming = SiteSnapshot::fromJson(exported, *to, &problem);
    QVERIFY2(incoming, qPrintable(problem));
    incoming->replaceInto(*to);
    // Equal bytes show that replaceInto followed by read restores every table exactly.
    QCOMPARE(SiteSnapshot::read(*to).toJson(), exported);
    // Stored order survives: the suite reads only the first row of bascula.
    QCOMPARE(to->query("SELECT BasCom FROM bascula").value("BasCom").toInt(), 1);
    // SQLite's quote() gives the word NULL only for a real NULL, telling it apart from an empty or
    // literal 'NULL' text.
    QCOMPARE(to->query("SELECT quote(Enviosp) AS q FROM pconfig").value("q").toString(),
             QStringLiteral("NULL"));
}

void TestSiteSnapshot::badFilesAreRefusedWholesale_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");

    const QByteArray good = workingSiteExport();
    // Indexes in the file: con, printer, pconfig, bascula, proximidad, Cashconnect.
    QTest::newRow("not JSON") << good.left(good.size() / 2) << "no es JSON válido";
    QTest::newRow("another format")
        << withRoot(good, [](QJsonObject &r) { r["formato"] = "otro"; }) << "no es un fichero";
    QTest::newRow("unknown version")
        << withRoot(good, [](QJsonObject &r) { r["version"] = 2; }) << "versión de formato 2";
    QTest::newRow("a table missing") << withRoot(good, [](QJsonObject &r) {
        QJsonArray tables = r["tablas"].toArray();
        tables.removeLast();
        r["tablas"] = tables;
    }) << "falta la tabla Cashconnect";
    // The last bascula column is dropped and the rows emptied, so the missing column is the only
    // fault.
    QTest::newRow("a column missing") << withTable(good, 3, [](QJsonObject &t) {
        QJsonArray columns = t["columnas"].toArray();
        columns.removeLast();
        t["columnas"] = columns;
        t["filas"] = QJsonArray();
    }) << "falta la columna basstop";
    // The Cashconnect table is given a column name it does not have.
    QTest::newRow("an unknown column") << withTable(good, 5, [](QJsonObject &t) {
        t["columnas"] = QJsonArray{"Rutafichero", "Otra"};
    }) << "no tiene la columna Otra";
    // 256 characters is one over the 255 limit the message names.
    QTest::newRow("text too long") << withTable(good, 1, [](QJsonObject &t) {
        t["filas"] = QJsonArray{QJsonArray{5, QString(256, u'x'), "0"}};
    }) << "prnDes: el valor tiene más de 255 caracteres";
    // Two characters in the one-character prnTipo.
    QTest::newRow("one character too many") << withTable(good, 1, [](QJsonObject &t) {
        t["filas"] = QJsonArray{QJsonArray{5, "X", "10"}};
    }) << "prnTipo: el valor tiene más de 1 caracteres";
    // 5e10 is above 2147483647, the largest 32-bit signed integer.
    QTest::newRow("number out of range") << withTable(good, 1, [](QJsonObject &t) {
        t["filas"] = QJsonArray{QJsonArray{5e10, "X", "0"}};
    }) << "no cabe en un entero de 32 bits";
    // A number written as a JSON string is refused, not converted.
    QTest::newRow("text for a number") << withTable(good, 1, [](QJsonObject &t) {
        t["filas"] = QJsonArray{QJsonArray{"5", "X", "0"}};
    }) << "prnCod: el valor debe ser un número entero";
    // Index 5 of a pconfig row is pconflogo, by the column order fill() used. A yes/no flag only
    // takes 0 or -1.
    QTest::newRow("a yes/no that is neither") << withTable(good, 2, [](QJsonObject &t) {
        QJsonArray rows = t["filas"].toArray();
        QJsonArray row = rows[0].toArray();
        row[5] = 2;
        rows[0] = row;
        t["filas"] = rows;
    }) << "pconflogo: el valor debe ser 0 o -1";
    // The proximidad table takes 5 values a row.
    QTest::newRow("a short row") << withTable(good, 4, [](QJsonObject &t) {
        t["filas"] = QJsonArray{QJsonArray{2, 9600}};
    }) << "tiene 2 valores y no 5";
}

void TestSiteSnapshot::badFilesAreRefusedWholesale()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);
    SiteFixture site;
    auto db = bootstrapped(site);
    const QByteArray before = SiteSnapshot::read(*db).toJson();
    QString why;
    QVERIFY(!SiteSnapshot::fromJson(file, *db, &why));
    QVERIFY2(why.contains(problem), qPrintable(why));
    // A refused file must leave the target's rows byte for byte as they were.
    QCOMPARE(SiteSnapshot::read(*db).toJson(), before);
}

void TestSiteSnapshot::failureOnTheLastRowLeavesTheOldRows()
{
    const QByteArray exported = workingSiteExport();

    SiteFixture target;
    auto to = bootstrapped(target);
    // Printer 9 is a row the import would have to remove.
    to->execute("INSERT INTO printer VALUES (9, 'Vieja', '1')");
    // Another program's rule that refuses the very last row of the import.
    to->execute("CREATE TRIGGER refuse BEFORE INSERT ON Cashconnect "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QByteArray before = SiteSnapshot::read(*to).toJson();
    QString problem;
    // The file itself is accepted, because the trigger only fires when rows are inserted.
    const auto incoming = SiteSnapshot::fromJson(exported, *to, &problem);
    QVERIFY(incoming);
    // The error comes from the last table written, after earlier tables were already replaced.
    QVERIFY_THROWS_EXCEPTION(DbError, incoming->replaceInto(*to));
    // Printer 9 still being there shows the whole replacement was undone, not just the last table.
    QCOMPARE(SiteSnapshot::read(*to).toJson(), before);
}

void TestSiteSnapshot::dryRunSaysWhatWouldChange()
{
    SiteFixture target;
    auto to = bootstrapped(target);
    // Printer 5 differs from the export and printer 9 is not in it, so they are the changed and
    // the removed row.
    to->execute("INSERT INTO printer VALUES (5, 'Otra', '1'), (9, 'Vieja', '1')");
    const QByteArray before = SiteSnapshot::read(*to).toJson();

    QString problem;
    const auto incoming = SiteSnapshot::fromJson(workingSiteExport(), *to, &problem);
    QVERIFY(incoming);
    QStringList lines;
    // SiteDiff takes the current and incoming snapshots and passes each line it reports to the
    // callback. It writes nothing, as the unchanged read at the end shows.
    const SiteDiff diff(SiteSnapshot::read(*to), *incoming,
                        [&lines](const QString &line) { lines << line; });
    QVERIFY(lines.contains(QStringLiteral(
        "printer: se cambia prnCod=5 (prnCod=5, prnDes=Epson TM-T20 «€», prnTipo=0)")));
    QVERIFY(lines.contains(QStringLiteral("printer: se quita prnCod=9")));
    QVERIFY(lines.contains(
        QStringLiteral("printer: se añade prnCod=70000 (prnCod=70000, prnDes=Ñandú, prnTipo=2)")));
    // Printer 5 and the cash-link folder change; the two rows of scale 7, a
    // terminal and printer 70000 are new; con is the same on both sites.
    QCOMPARE(diff.changed(), 2);
    QCOMPARE(diff.added(), 4);
    QCOMPARE(diff.removed(), 1);
    QCOMPARE(SiteSnapshot::read(*to).toJson(), before);
}

void TestSiteSnapshot::dryRunTellsNoChangeForRowsThatOnlyMoved_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    // The site's own export, then edited: indexes in the file are con,
    // printer, pconfig, bascula, proximidad, Cashconnect.
    const QByteArray same = workingSiteExport();
    const auto reversed = [](const QJsonArray &items) {
        QJsonArray back;
        for (const QJsonValue &item : items)
            back.prepend(item);
        return back;
    };
    // Only the order of rows changes, not their values.
    const auto rowsReversed = [&](QJsonObject &table) {
        table["filas"] = reversed(table["filas"].toArray());
    };
    // Terminal 3 holds a NULL, which the site and the file type apart.
    QTest::newRow("the same file") << same << QStringList{};
    QTest::newRow("printers in another order") << withTable(same, 1, rowsReversed) << QStringList{};
    QTest::newRow("the two rows of scale 7 in another order")
        << withTable(same, 3, rowsReversed) << QStringList{};
    // Each row is reversed along with the columns, so every value stays under its own column.
    // Column names are matched regardless of case.
    QTest::newRow("columns in another order and with other capitals")
        << withTable(same, 1,
                     [&](QJsonObject &table) {
                         QJsonArray columns;
                         for (const QJsonValue &column : reversed(table["columnas"].toArray()))
                             columns << column.toString().toUpper();
                         table["columnas"] = columns;
                         QJsonArray rows;
                         for (const QJsonValue &row : table["filas"].toArray())
                             rows << reversed(row.toArray());
                         table["filas"] = rows;
                     })
        << QStringList{};
    // The second scale 7 row gets BasCom 3. The two rows share the code 7, yet only the differing
    // row is reported, as one change.
    QTest::newRow("the second row of scale 7 changed")
        << withTable(same, 3,
                     [](QJsonObject &table) {
                         QJsonArray rows = table["filas"].toArray();
                         QJsonArray second = rows[1].toArray();
                         second[1] = 3;
                         rows[1] = second;
                         table["filas"] = rows;
                     })
        << QStringList{"bascula: se cambia BasCod=7 (BasCod=7, BasCom=3, BasVel=4800, BasBd=7, "
                       "BasPar=E, BasStop=2)"};
}

void TestSiteSnapshot::dryRunTellsNoChangeForRowsThatOnlyMoved()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    SiteFixture target;
    auto to = bootstrapped(target);
    // The target holds the same rows as the export, so any line reported comes from the edit
    // alone.
    fill(*to);
    QString problem;
    const auto incoming = SiteSnapshot::fromJson(file, *to, &problem);
    QVERIFY2(incoming, qPrintable(problem));
    QStringList said;
    const SiteDiff diff(SiteSnapshot::read(*to), *incoming,
                        [&said](const QString &line) { said << line; });
    QVERIFY2(said == lines, qPrintable(said.join(u'\n')));
    // The three counts together match the number of lines reported.
    QCOMPARE(diff.added() + diff.changed() + diff.removed(), lines.size());
}

void TestSiteSnapshot::aLongFileReadsTheSameWhenItsBytesAreLetGo()
{
    SiteFixture source;
    auto db = bootstrapped(source);
    // 60000 printers with types i % 3, so 0 to 2, which makes the export larger than 4 MiB.
    db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                "INSERT INTO printer SELECT i, 'Impresora número ' || i, i % 3 FROM n");
    const QByteArray exported = SiteSnapshot::read(*db).toJson();
    QVERIFY(exported.size() > 4 * 1024 * 1024);
    QString problem;
    // A copy of its own, as the import reads it, whose pages go as they are read.
    QByteArray owned(exported.constData(), exported.size());
    const auto letGo = SiteSnapshot::fromJson(std::move(owned), *db, &problem);
    QVERIFY2(letGo, qPrintable(problem));
    // Reading while the input is released must still give the same snapshot.
    QCOMPARE(letGo->toJson(), exported);
}

void TestSiteSnapshot::keysInAnyOrderReadTheSame()
{
    const QByteArray exported = workingSiteExport();
    const QByteArray reordered = reversedKeys(QJsonDocument::fromJson(exported).object());
    // Checks that the reversal really put the rows before the columns.
    QVERIFY(reordered.indexOf("\"filas\"") < reordered.indexOf("\"columnas\""));
    SiteFixture target;
    auto db = bootstrapped(target);
    QString problem;
    const auto incoming = SiteSnapshot::fromJson(reordered, *db, &problem);
    QVERIFY2(incoming, qPrintable(problem));
    // The snapshot read from reordered keys serializes back to the original export.
    QCOMPARE(incoming->toJson(), exported);
}

// The file's values are checked as they are read, yet what is told is what
// reading the whole document first would tell: a JSON fault anywhere before
// anything else, a table's own keys and columns before its rows.
void TestSiteSnapshot::theFirstProblemIsToldWhereverItComes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");

    const QByteArray good = workingSiteExport();
    const QByteArray badValue = withTable(good, 1, [](QJsonObject &t) {
        t["filas"] = QJsonArray{QJsonArray{"5", "X", "0"}};
    });
    // A stray byte after a whole document still wins over the bad value inside it. The position
    // given is the document's length, the offset of that byte.
    QTest::newRow("a JSON fault after a bad value")
        << badValue + "x"
        << "no es JSON válido (posición " + QString::number(badValue.size());
    // The format is checked before any table, even though the bad value lies in the file.
    QTest::newRow("another format after a bad value")
        << withRoot(badValue, [](QJsonObject &r) { r["formato"] = "otro"; })
        << "no es un fichero de ajustes de tpvconfig";
    const auto unknownColumnAndBadRow = [](QJsonObject &t) {
        t["columnas"] = QJsonArray{"prnCod", "prnDes", "Otra"};
        t["filas"] = QJsonArray{QJsonArray{"5", "X", "0"}};
    };
    // Reversed keys put the rows before the columns in the file, yet the unknown column is what
    // gets reported.
    QTest::newRow("a column before a row, rows first in the file")
        << reversedKeys(
               QJsonDocument::fromJson(withTable(good, 1, unknownColumnAndBadRow)).object())
        << "la tabla printer de este sitio no tiene la columna Otra";
    // Positions are counted from 1, so table index 1 is position 2. In Qt's sorted key order
    // "nombre" comes after "filas", yet the name is reported first.
    QTest::newRow("a table's name before its rows")
        << withTable(badValue, 1, [](QJsonObject &t) { t["nombre"] = "otra"; })
        << "tabla otra inesperada en la posición 2";
    // "zzz" also sorts after "filas", so it is read after the bad row and still reported first.
    QTest::newRow("an unknown key before the rows")
        << withTable(badValue, 1, [](QJsonObject &t) { t["zzz"] = 1; })
        << "a la tabla printer tiene la clave «zzz», que no es del formato";
}

void TestSiteSnapshot::theFirstProblemIsToldWhereverItComes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);
    SiteFixture site;
    auto db = bootstrapped(site);
    QString why;
    QVERIFY(!SiteSnapshot::fromJson(file, *db, &why));
    QVERIFY2(why.contains(problem), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestSiteSnapshot)
#include "tst_sitesnapshot.moc"
