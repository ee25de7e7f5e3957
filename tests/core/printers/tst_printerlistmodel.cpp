/*
 * Tests PrinterListModel's three columns (code, description and type word), its ascending sort on
 * each column, and how a QPersistentModelIndex keeps pointing at the same printer across sorts.
 * entries() gives five printers, one without a code, one without a type and two whose descriptions
 * differ only in case.
 */
#include "printers/PrinterListModel.h"

#include <QPersistentModelIndex>
#include <QTest>

namespace {

std::vector<PrinterListEntry> entries()
{
    // The listed order matters: rows that tie in a sort keep it.
    return {{12, "star TSP143", 2},
            {std::nullopt, "Sin código", 0},
            {3, "Épson TM-T20", std::nullopt},
            {7, "bixolon SRP", 1},
            {5, "Bixolon SRP", 0}};
}

QStringList column(const PrinterListModel &model, int column)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, column).data().toString();
    return result;
}

} // namespace

class TestPrinterListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsCodeDescriptionAndTypeWord();
    void sortsAscending_data();
    void sortsAscending();
    void currentRowFollowsItsPrinter();
};

void TestPrinterListModel::showsCodeDescriptionAndTypeWord()
{
    PrinterListModel model;
    model.setEntries(entries());
    QCOMPARE(model.columnCount(), 3);
    // A missing code shows as an empty cell.
    QCOMPARE(column(model, 0), QStringList({"12", "", "3", "7", "5"}));
    // The type number becomes a word: 0 Paralelo, 1 Serie, 2 Ethernet; a missing type shows empty.
    QCOMPARE(column(model, 2), QStringList({"Ethernet", "Paralelo", "", "Serie", "Paralelo"}));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), "Marca Modelo Impresora");
}

void TestPrinterListModel::sortsAscending_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("codes");
    // A printer without a code first, as a missing value sorts in SQL.
    QTest::newRow("code") << 0 << QStringList{"", "3", "5", "7", "12"};
    // In dictionary order: case does not count and an accented letter
    // stands with its plain one; rows that tie keep their order.
    QTest::newRow("description") << 1 << QStringList{"7", "5", "3", "", "12"};
    // The empty type sorts first; the two Paralelo rows keep their listed order, the printer
    // without a code before 5.
    QTest::newRow("type word") << 2 << QStringList{"3", "12", "", "5", "7"};
}

void TestPrinterListModel::sortsAscending()
{
    QFETCH(int, column);
    QFETCH(QStringList, codes);
    PrinterListModel model;
    model.setEntries(entries());
    model.sort(column);
    QCOMPARE(::column(model, 0), codes);
}

void TestPrinterListModel::currentRowFollowsItsPrinter()
{
    PrinterListModel model;
    model.setEntries(entries());
    const QPersistentModelIndex current = model.index(3, 1); // code 7
    model.sort(PrinterListModel::CodeColumn);
    // Sorted by code: no code, 3, 5, 7, 12, so 7 stays at row 3.
    QCOMPARE(current.row(), 3);
    QCOMPARE(model.index(current.row(), 0).data().toString(), "7");
    // The two "bixolon SRP" tie: 5 keeps its place before 7.
    model.sort(PrinterListModel::DescriptionColumn);
    // Sorted by description from the code order: 5, 7, 3, no code, 12, putting 7 at row 1, still
    // in the same column.
    QCOMPARE(current.row(), 1);
    QCOMPARE(current.column(), 1);
}

QTEST_GUILESS_MAIN(TestPrinterListModel)
#include "tst_printerlistmodel.moc"
