/*
 * Checks RowJson::differing, which reads two JSON row texts side by side and either returns the
 * columns whose values differ or declines with nullopt. The reference, fromWholeRows, parses each
 * text whole with RowJson::parse and compares column by column with StoredRow::same. Each case
 * states whether differing must answer; when it does, described() must give the same column names,
 * value types and values as the reference, so a value read as another type also fails.
 */
#include "history/RowJson.h"

#include <QTest>

// An update's two rows read side by side give what reading each whole and
// comparing them gives, or give way to that reading: never other columns,
// never a damaged entry read as a good one.
class TestRowJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sideBySideIsWhatWholeRowsSay_data();
    void sideBySideIsWhatWholeRowsSay();
};

namespace {

// The columns whose values differ, read from the whole rows.
std::optional<std::pair<StoredRow, StoredRow>> fromWholeRows(const QString &before,
                                                             const QString &after)
{
    // Either text failing to parse, or the two having different column lists, gives nullopt.
    const std::optional<StoredRow> was = RowJson::parse(before);
    const std::optional<StoredRow> is = RowJson::parse(after);
    if (!was || !is || was->columns() != is->columns())
        return std::nullopt;
    std::pair<StoredRow, StoredRow> rows;
    for (qsizetype i = 0; i < was->columns().size(); ++i) {
        if (StoredRow::same(was->values().at(i), is->values().at(i)))
            continue;
        rows.first.append(was->columns().at(i), was->values().at(i));
        rows.second.append(is->columns().at(i), is->values().at(i));
    }
    return rows;
}

QString described(const StoredRow &row)
{
    // Writing each value's type name next to the value makes 9600 as a number and "9600" as a text
    // compare unequal.
    QStringList parts;
    for (qsizetype i = 0; i < row.columns().size(); ++i)
        parts << row.columns().at(i) + u'=' + QString::fromLatin1(row.values().at(i).typeName()) +
                     u':' + row.values().at(i).toString();
    return parts.join(u' ');
}

} // namespace

void TestRowJson::sideBySideIsWhatWholeRowsSay_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Whether the two are read side by side, or each must be read whole.
    QTest::addColumn<bool>("sideBySide");
    const QString row = R"({"a":1,"b":"LPT1","c":-1,"d":null,"e":2.5})";
    QTest::newRow("the same text") << row << row << true;
    QTest::newRow("one value in the middle")
        << row << R"({"a":1,"b":"LPT2","c":-1,"d":null,"e":2.5})" << true;
    QTest::newRow("the first and the last")
        << row << R"({"a":10,"b":"LPT1","c":-1,"d":null,"e":2.75})" << true;
    QTest::newRow("a value grown at the end of a text")
        << row << R"({"a":1,"b":"LPT1 y más","c":-1,"d":null,"e":2.5})" << true;
    QTest::newRow("a number grown at its end") << R"({"a":1,"b":2})"
                                               << R"({"a":12,"b":2})" << true;
    QTest::newRow("a number grown at its start") << R"({"a":21})"
                                                 << R"({"a":1})" << true;
    QTest::newRow("only blanks between members")
        << row << R"({"a":1, "b":"LPT1","c":-1,"d":null,"e":2.5} )" << true;
    // Each column keeps its value but changes its type, so the side-by-side reading must report
    // all three as different.
    QTest::newRow("9600, 9600.0 and '9600' apart") << R"({"a":9600,"b":9600,"c":"9600"})"
                                                   << R"({"a":9600.0,"b":"9600","c":9600})" << true;
    // Texts that differ but hold the same values must be read as no change.
    QTest::newRow("another text of the same value") << R"({"a":1e2,"b":"\u0041"})"
                                                    << R"({"a":100.0,"b":"A"})" << true;
    QTest::newRow("a null and an empty text") << R"({"a":null,"b":""})"
                                              << R"({"a":"","b":null})" << true;
    QTest::newRow("a blob") << R"({"a":{"blob":"00ff"}})"
                            << R"({"a":{"blob":"00fe"}})" << true;
    QTest::newRow("numbers too long for a quick read")
        << R"({"a":1234567890123456789,"b":-9e999})"
        << R"({"a":1234567890123456788,"b":-9e999})" << true;
    QTest::newRow("empty objects") << "{}"
                                   << " { } " << true;
    // These cases must be declined, leaving the whole-row reading to decide.
    QTest::newRow("a name with an escape") << R"({"\u0061":1})"
                                           << R"({"\u0061":2})" << false;
    QTest::newRow("another order") << R"({"a":1,"b":2})"
                                   << R"({"b":2,"a":1})" << false;
    QTest::newRow("a member more after") << R"({"a":1})"
                                         << R"({"a":1,"b":2})" << false;
    QTest::newRow("a member more before") << R"({"a":1,"b":2})"
                                          << R"({"a":1})" << false;
    // Names differing only in case count as separate columns here.
    QTest::newRow("one name twice") << R"({"a":1,"A":2})"
                                    << R"({"a":1,"A":3})" << false;
    QTest::newRow("damaged where both agree") << R"({"a":12q,"b":1})"
                                              << R"({"a":12q,"b":2})" << false;
    QTest::newRow("damaged where they differ") << R"({"a":1,"b":"x})"
                                               << R"({"a":1,"b":"y})" << false;
    QTest::newRow("a bad escape in both") << R"({"a":"\q","b":1})"
                                          << R"({"a":"\q","b":2})" << false;
    // Text after the closing brace is not a valid row, even when the object before it is
    // unchanged.
    QTest::newRow("more after the object") << row << row + u'x' << false;
    QTest::newRow("not an object") << "[1]"
                                   << "[2]" << false;
}

void TestRowJson::sideBySideIsWhatWholeRowsSay()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, sideBySide);
    RowJson::Names names;
    const auto read = RowJson::differing(before, after, &names);
    // Whether differing answered must match the case; when it declines there is nothing to
    // compare.
    QCOMPARE(read.has_value(), sideBySide);
    if (!read)
        return;
    const auto whole = fromWholeRows(before, after);
    QVERIFY(whole);
    // Both sides of the result must match the reference in columns, types and values.
    QCOMPARE(described(read->first), described(whole->first));
    QCOMPARE(described(read->second), described(whole->second));
}

QTEST_GUILESS_MAIN(TestRowJson)
#include "tst_rowjson.moc"
