/*
 * Checks the table catalogue against the system table list and against itself. Each table's CREATE
 * text is split by a regular expression into name and type pairs, which must match the first
 * described columns in order and kind. Every described column beyond those must be added by an
 * upgrade step. Keys, captions, short names and onlyWith links must point at real columns. A
 * data-driven table then passes stored values through ColumnDescription::shownAs. The slots only
 * call static catalogue functions, so there is no init or cleanup and the slots can run in any
 * order.
 */
#include "db/SystemTables.h"
#include "tables/TableCatalogue.h"

#include <QRegularExpression>
#include <QTest>

// The catalogue agrees with itself: the texts start-up sends create and add
// the very columns it describes, of the kinds it gives them; and its lists
// read stored values as the panels read them.
class TestTableCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsTheSystemTables();
    void creationMakesTheFirstColumns();
    void upgradesAddTheOthers();
    void everyRecordedTableHasItsKey();
    void listsReadStoredValues_data();
    void listsReadStoredValues();
};

namespace {

// The columns a CREATE TABLE text makes, name and declared type.
QList<QPair<QString, QString>> createdColumns(const QString &create)
{
    // The column list is the text between the first '(' and the last ')', so a type size such as
    // "(30)" stays inside the list.
    const qsizetype open = create.indexOf(u'(');
    const QString list = create.mid(open + 1, create.lastIndexOf(u')') - open - 1);
    QList<QPair<QString, QString>> columns;
    // A comma inside a type's size ("VARCHAR(30)") is no separator here.
    static const QRegularExpression column(QStringLiteral(R"(\s*(\w+)\s+(\w+(\(\d+\))?)\s*,?)"));
    // Each match gives the name in group 1 and the declared type, with any size, in group 2. For
    // example, "pconfPuerto VARCHAR(30), pconfCod INTEGER" yields ("pconfPuerto", "VARCHAR(30)")
    // and then ("pconfCod", "INTEGER"), because the optional comma is consumed with each match.
    for (QRegularExpressionMatchIterator it = column.globalMatch(list); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        columns.append({match.captured(1), match.captured(2)});
    }
    return columns;
}

} // namespace

void TestTableCatalogue::holdsTheSystemTables()
{
    // Both lists must hold the same names in the same order.
    QCOMPARE(TableCatalogue::names(), SystemTables::names());
    // Table lookup ignores case: "PCONFIG" finds the table whose name is stored as "pconfig".
    QCOMPARE(TableCatalogue::table("PCONFIG")->name, QString("pconfig"));
    // Column lookup ignores case as well: "baspar" finds the column that the data rows below name
    // "BasPar".
    QCOMPARE(TableCatalogue::column("bascula", "baspar")->caption, QString("Paridad"));
    // An unknown table or column gives a null pointer, not an exception.
    QVERIFY(!TableCatalogue::table("icierre"));
    QVERIFY(!TableCatalogue::column("printer", "prnNada"));
}

void TestTableCatalogue::creationMakesTheFirstColumns()
{
    for (const TableDescription &table : TableCatalogue::tables()) {
        // A table with no CREATE text has nothing to parse here; its columns are checked only by
        // the other slots.
        if (table.create.isEmpty())
            continue;
        const auto created = createdColumns(table.create);
        // The CREATE text may make fewer columns than are described, since upgrades add the rest,
        // but never more. The table name is the failure message.
        QVERIFY2(created.size() <= qsizetype(table.columns.size()), qPrintable(table.name));
        // The created columns must be the leading columns of the description, position by
        // position.
        for (qsizetype at = 0; at < created.size(); ++at) {
            const ColumnDescription &column = table.columns.at(std::size_t(at));
            QCOMPARE(created.at(at).first, column.name);
            // The kind is dereferenced, so every column made by CREATE must have a kind set.
            QCOMPARE(ColumnKind::fromDeclared(created.at(at).second).type(), *column.kind);
        }
    }
    // One fixed count pins pconfig's CREATE at 14 columns, so a change to it fails here even if
    // the catalogue stays consistent.
    QCOMPARE(createdColumns(TableCatalogue::table("pconfig")->create).size(), 14);
}

void TestTableCatalogue::upgradesAddTheOthers()
{
    for (const TableDescription &table : TableCatalogue::tables()) {
        std::vector<UpgradeStep> steps = table.laterUpgrades;
        // The first upgrade is placed ahead of the later ones, in the order the steps are applied.
        if (table.firstUpgrade)
            steps.insert(steps.begin(), *table.firstUpgrade);
        QStringList added;
        for (const UpgradeStep &step : steps) {
            for (const ColumnAddition &addition : step.columns) {
                // Each added column must be described, must not be marked as present since the
                // first version, and its ADD type must map to the described kind.
                const ColumnDescription *column = table.column(addition.name);
                QVERIFY2(column, qPrintable(addition.name));
                QVERIFY2(!column->sinceFirstVersion, qPrintable(addition.name));
                QCOMPARE(ColumnKind::fromDeclared(addition.type).type(), *column->kind);
                // The probe names a column of the step.
                QVERIFY(step.probe.contains(step.columns.front().name, Qt::CaseInsensitive));
                added << column->name;
            }
        }
        // The number of columns CREATE makes; every described column after that many must be added
        // by some step.
        const qsizetype created = table.create.isEmpty() ? 0 : createdColumns(table.create).size();
        for (std::size_t at = std::size_t(created); at < table.columns.size(); ++at) {
            // Without CREATE text, created is 0 and the loop would demand that every column be an
            // addition; this check skips those tables.
            if (!table.create.isEmpty())
                QVERIFY2(added.contains(table.columns.at(at).name),
                         qPrintable(table.columns.at(at).name));
        }
    }
}

void TestTableCatalogue::everyRecordedTableHasItsKey()
{
    for (const TableDescription &table : TableCatalogue::tables()) {
        // A record text containing the "%1" placeholder goes with a non-empty key, and a key goes
        // with the placeholder.
        QCOMPARE(table.record.contains("%1"), !table.key.isEmpty());
        if (!table.key.isEmpty())
            QVERIFY(table.column(table.key));
        for (const ColumnDescription &column : table.columns) {
            // Every column needs both a caption and a short name; the column name is the failure
            // message.
            QVERIFY2(!column.caption.isEmpty() && !column.shortName.isEmpty(),
                     qPrintable(column.name));
            // onlyWith, when set, must name another described column of the same table.
            if (!column.onlyWith.isEmpty())
                QVERIFY(table.column(column.onlyWith));
        }
    }
}

void TestTableCatalogue::listsReadStoredValues_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown"); // "" for none

    // The scale's parity accepts a letter in either case ("p" reads "Par", "N" reads "Ninguno").
    // The reader's parity matches only its own case: "n" reads as nothing and "E" reads "Espacio".
    QTest::newRow("scale parity, its own case") << "bascula"
                                                << "BasPar" << QVariant("p") << "Par";
    QTest::newRow("scale parity, either case") << "bascula"
                                               << "BasPar" << QVariant("N") << "Ninguno";
    QTest::newRow("reader parity, its case only") << "proximidad"
                                                  << "Paridad" << QVariant("n") << "";
    QTest::newRow("reader parity") << "proximidad"
                                   << "Paridad" << QVariant("E") << "Espacio";
    // Only a single letter is read; the word "Par" itself matches no entry.
    QTest::newRow("a parity word is no letter") << "bascula"
                                                << "BasPar" << QVariant("Par") << "";
    // Ports are read from a number or from text with blanks trimmed, so 3 gives "COM 3" and " 2 "
    // gives "COM 2".
    QTest::newRow("a port number") << "bascula"
                                   << "BasCom" << QVariant(3) << "COM 3";
    QTest::newRow("a port as text") << "proximidad"
                                    << "Puerto" << QVariant(" 2 ") << "COM 2";
    // Speeds are compared as numbers, so 9600.0 reads "9600", while 9601 is not on the list.
    QTest::newRow("a speed as a real") << "bascula"
                                       << "BasVel" << QVariant(9600.0) << "9600";
    QTest::newRow("a speed off the list") << "bascula"
                                          << "BasVel" << QVariant(9601) << "";
    QTest::newRow("a drawer") << "pconfig"
                              << "pconfCajon" << QVariant("2") << "2 - Conectado puerto serie";
    // Drawer codes must be the exact digit text: "1.0" reads as nothing even though it equals 1.
    QTest::newRow("a drawer, not whole") << "pconfig"
                                         << "pconfCajon" << QVariant("1.0") << "";
    QTest::newRow("a drawer port") << "pconfig"
                                   << "pconfCajPuerto" << QVariant("1") << "com1";
    // Drawer port codes start at "1", so "0" has no entry.
    QTest::newRow("no drawer port 0") << "pconfig"
                                      << "pconfCajPuerto" << QVariant("0") << "";
    QTest::newRow("a printer type") << "printer"
                                    << "prnTipo" << QVariant("2") << "2 - Ethernet";
    // Unlike ports, the printer type is not trimmed, so " 2" reads as nothing.
    QTest::newRow("a printer type, blanks") << "printer"
                                            << "prnTipo" << QVariant(" 2") << "";
    QTest::newRow("an engine") << "con"
                               << "ConTipo" << QVariant(8) << "8 - SQL 2008";
    // For yes/no columns, both -1 and 1 read "Sí" and 0 reads "No". Any other value, and Null,
    // read as nothing.
    QTest::newRow("yes") << "pconfig"
                         << "pconflogo" << QVariant(-1) << "Sí";
    QTest::newRow("yes, as others write it") << "pconfig"
                                             << "Proximidad" << QVariant(1) << "Sí";
    QTest::newRow("no") << "pconfig"
                        << "Cashconnect" << QVariant(0) << "No";
    QTest::newRow("no flag") << "pconfig"
                             << "Enviarsp" << QVariant(2) << "";
    QTest::newRow("Null") << "pconfig"
                          << "pconflogo" << QVariant() << "";
    // A column with no list reads every value as nothing.
    QTest::newRow("a free text") << "pconfig"
                                 << "pconfPuerto" << QVariant("LPT1") << "";
}

void TestTableCatalogue::listsReadStoredValues()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    const ColumnDescription *described = TableCatalogue::column(table, column);
    QVERIFY(described);
    // value_or(QString()) turns "no reading" into the empty string the data rows use for none.
    QCOMPARE(described->shownAs(stored).value_or(QString()), shown);
}

QTEST_GUILESS_MAIN(TestTableCatalogue)
#include "tst_tablecatalogue.moc"
