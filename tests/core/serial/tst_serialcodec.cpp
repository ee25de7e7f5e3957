/*
 * Checks how the five serial settings are translated between positions in their choice lists and
 * the values the two tables store, in both directions, along with each table's column names and
 * how a scale code typed as text is parsed. Each data function builds rows, with one row per table
 * where the tables differ, and each test slot passes its row to SerialCodec or ScaleCode::parse
 * and compares the result. Positions are indexes into SerialCodec::entries, so reordering a list
 * moves every expected position in stores, loads and the round trip.
 */
#include "serial/ScaleCode.h"
#include "serial/SerialCodec.h"

#include <QTest>

// QTest data columns and QFETCH need these enums registered as metatypes.
Q_DECLARE_METATYPE(SerialSetting)
Q_DECLARE_METATYPE(SerialTable)

namespace {

// Rows are named by the table names the database uses.
const char *nameOf(SerialTable table)
{
    return table == SerialTable::Scale ? "bascula" : "proximidad";
}

const char *nameOf(SerialSetting setting)
{
    // There must be one name per setting, in the order indexOf numbers the settings, or the row
    // names shift or read past the array.
    static const char *const names[] = {"port", "speed", "data bits", "parity", "stop bits"};
    return names[indexOf(setting)];
}

} // namespace

class TestSerialCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
    void stores_data();
    void stores();
    void everyEntryRoundTrips_data();
    void everyEntryRoundTrips();
    void loads_data();
    void loads();
    void columns();
    void scaleCode_data();
    void scaleCode();
};

void TestSerialCodec::entries_data()
{
    QTest::addColumn<SerialSetting>("setting");
    QTest::addColumn<QStringList>("expected");
    // Each port's position is its number minus one: COM 1 is position 0 and COM 9 is position 8.
    QTest::newRow("port") << SerialSetting::Port
                          << QStringList{"COM 1", "COM 2", "COM 3", "COM 4", "COM 5",
                                         "COM 6", "COM 7", "COM 8", "COM 9"};
    QTest::newRow("speed") << SerialSetting::Speed
                           << QStringList{"110", "300", "1200", "2400", "4800", "9600", "19200"};
    QTest::newRow("data bits") << SerialSetting::DataBits << QStringList{"5", "6", "7", "8"};
    QTest::newRow("parity") << SerialSetting::Parity
                            << QStringList{"Par", "Impar", "Ninguno", "Marca", "Espacio"};
    QTest::newRow("stop bits") << SerialSetting::StopBits << QStringList{"1", "2"};
}

void TestSerialCodec::entries()
{
    QFETCH(SerialSetting, setting);
    QFETCH(QStringList, expected);
    QCOMPARE(SerialCodec::entries(setting), expected);
}

void TestSerialCodec::stores_data()
{
    QTest::addColumn<SerialTable>("table");
    QTest::addColumn<SerialSetting>("setting");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QVariant>("stored");
    // Each case becomes two rows, one per table. The tables differ only in parity letters: "Par"
    // is stored as 'p' in bascula and as 'P' in proximidad.
    const struct
    {
        SerialSetting setting;
        const char *entry;
        QVariant scale;
        QVariant proximity;
    } cases[] = {
        {SerialSetting::Port, "COM 1", 1, 1},         {SerialSetting::Port, "COM 9", 9, 9},
        {SerialSetting::Speed, "110", 110, 110},      {SerialSetting::Speed, "19200", 19200, 19200},
        {SerialSetting::DataBits, "5", 5, 5},         {SerialSetting::DataBits, "8", 8, 8},
        {SerialSetting::Parity, "Par", "p", "P"},     {SerialSetting::Parity, "Ninguno", "n", "N"},
        {SerialSetting::Parity, "Espacio", "e", "E"}, {SerialSetting::StopBits, "1", 1, 1},
        {SerialSetting::StopBits, "2", 2, 2},
    };
    for (const auto &row : cases) {
        for (const SerialTable table : {SerialTable::Scale, SerialTable::Proximity}) {
            QTest::addRow("%s %s", nameOf(table), row.entry)
                << table << row.setting << QString::fromUtf8(row.entry)
                << (table == SerialTable::Scale ? row.scale : row.proximity);
        }
    }
}

void TestSerialCodec::stores()
{
    QFETCH(SerialTable, table);
    QFETCH(SerialSetting, setting);
    QFETCH(QString, entry);
    QFETCH(QVariant, stored);
    const QVariant actual =
        SerialCodec(table).toStored(setting, int(SerialCodec::entries(setting).indexOf(entry)));
    // The same value and kind: a letter must not go in as a number, nor a
    // number as text.
    QCOMPARE(actual.toString(), stored.toString());
    QCOMPARE(actual.typeId() == QMetaType::QString, stored.typeId() == QMetaType::QString);
}

void TestSerialCodec::everyEntryRoundTrips_data()
{
    QTest::addColumn<SerialTable>("table");
    QTest::addColumn<SerialSetting>("setting");
    QTest::addColumn<int>("position");
    // Every position of every list is tried for both tables, so a new list entry is covered
    // without adding a case.
    for (const SerialTable table : {SerialTable::Scale, SerialTable::Proximity}) {
        for (const SerialSetting setting : kSerialSettings) {
            const QStringList &entries = SerialCodec::entries(setting);
            for (int position = 0; position < entries.size(); ++position)
                QTest::addRow("%s %s %s", nameOf(table), nameOf(setting),
                              qPrintable(entries[position]))
                    << table << setting << position;
        }
    }
}

void TestSerialCodec::everyEntryRoundTrips()
{
    QFETCH(SerialTable, table);
    QFETCH(SerialSetting, setting);
    QFETCH(int, position);
    const SerialCodec codec(table);
    // Storing a position and loading it back must return that position. This fails if two
    // positions store the same value or if a stored value has no way back to its entry.
    QCOMPARE(codec.entryFor(setting, codec.toStored(setting, position)), position);
}

void TestSerialCodec::loads_data()
{
    QTest::addColumn<SerialTable>("table");
    QTest::addColumn<SerialSetting>("setting");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("position");
    // A default-constructed QVariant plays a NULL read from the database.
    const QVariant null;
    // Examples traced from the rows: 9600.0 finds speed position 5 (110, 300, 1200, 2400, 4800,
    // 9600), so a real with no fraction is accepted. The text "3" finds port position 2. The value
    // 2.5 finds no port, because a fraction is not rounded to a neighbour.
    const struct
    {
        const char *name;
        SerialSetting setting;
        QVariant stored;
        // A value without an entry stands for none: no other entry is
        // taken for it.
        int scale;
        int proximity; // parity letters in upper case only
    } cases[] = {
        {"port 1", SerialSetting::Port, 1, 0, 0},
        {"port 9", SerialSetting::Port, 9, 8, 8},
        {"port 12", SerialSetting::Port, 12, -1, -1},
        {"port 0", SerialSetting::Port, 0, -1, -1},
        {"port null", SerialSetting::Port, null, -1, -1},
        {"port as text", SerialSetting::Port, "3", 2, 2},
        {"port 2.5", SerialSetting::Port, 2.5, -1, -1},
        {"speed 2400", SerialSetting::Speed, 2400, 3, 3},
        {"speed 9600 as a real", SerialSetting::Speed, 9600.0, 5, 5},
        {"speed 38400", SerialSetting::Speed, 38400, -1, -1},
        {"speed null", SerialSetting::Speed, null, -1, -1},
        {"data bits 5", SerialSetting::DataBits, 5, 0, 0},
        {"data bits 4", SerialSetting::DataBits, 4, -1, -1},
        {"data bits 9", SerialSetting::DataBits, 9, -1, -1},
        {"parity N", SerialSetting::Parity, "N", 2, 2},
        {"parity n", SerialSetting::Parity, "n", 2, -1},
        {"parity p", SerialSetting::Parity, "p", 0, -1},
        {"parity I", SerialSetting::Parity, "I", 1, 1},
        {"parity m", SerialSetting::Parity, "m", 3, -1},
        {"parity e", SerialSetting::Parity, "e", 4, -1},
        {"parity E", SerialSetting::Parity, "E", 4, 4},
        {"parity x", SerialSetting::Parity, "x", -1, -1},
        {"parity empty", SerialSetting::Parity, "", -1, -1},
        {"parity null", SerialSetting::Parity, null, -1, -1},
        {"stop bits 1", SerialSetting::StopBits, 1, 0, 0},
        {"stop bits 2", SerialSetting::StopBits, 2, 1, 1},
        {"stop bits 3", SerialSetting::StopBits, 3, -1, -1},
        {"stop bits 0", SerialSetting::StopBits, 0, -1, -1},
        {"stop bits null", SerialSetting::StopBits, null, -1, -1},
    };
    for (const auto &row : cases) {
        // Each case yields a bascula row and a proximidad row that differ only in the expected
        // position.
        QTest::addRow("bascula %s", row.name)
            << SerialTable::Scale << row.setting << row.stored << row.scale;
        QTest::addRow("proximidad %s", row.name)
            << SerialTable::Proximity << row.setting << row.stored << row.proximity;
    }
}

void TestSerialCodec::loads()
{
    QFETCH(SerialTable, table);
    QFETCH(SerialSetting, setting);
    QFETCH(QVariant, stored);
    QFETCH(int, position);
    QCOMPARE(SerialCodec(table).entryFor(setting, stored), position);
}

void TestSerialCodec::columns()
{
    // Columns come in the order port, speed, data bits, parity, stop bits, the same order as the
    // settings' names above.
    QCOMPARE(SerialCodec(SerialTable::Scale).columns(),
             (QStringList{"BasCom", "BasVel", "BasBd", "BasPar", "BasStop"}));
    QCOMPARE(SerialCodec(SerialTable::Proximity).columns(),
             (QStringList{"Puerto", "Velocidad", "BitsDatos", "Paridad", "BitsParada"}));
}

void TestSerialCodec::scaleCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code"); // -1000000: not a code
    // The value -1000000 lies outside the qint16 range of -32768 to 32767, so no real code can be
    // mistaken for it.
    constexpr int none = -1000000;
    QTest::newRow("plain") << "12" << 12;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("blanks around") << " 12 " << 12;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("negative") << "-3" << -3;
    // Halves round to the even neighbour: 7.5 becomes 8 and 6.5 becomes 6, while 6.7 becomes 7.
    QTest::newRow("half rounds to even, up") << "7.5" << 8;
    QTest::newRow("half rounds to even, down") << "6.5" << 6;
    QTest::newRow("fraction") << "6.7" << 7;
    // The Spanish decimal comma as well as the dot.
    QTest::newRow("decimal comma") << "7,0" << 7;
    QTest::newRow("decimal comma, rounded") << "6,7" << 7;
    // A comma and a dot together are refused, so neither one is taken as a thousands separator.
    QTest::newRow("comma and dot") << "1,000.5" << none;
    QTest::newRow("exponent") << "1e2" << 100;
    QTest::newRow("largest") << "32767" << 32767;
    QTest::newRow("smallest") << "-32768" << -32768;
    QTest::newRow("beyond the largest") << "32768" << none;
    // Rounding happens before the range check: 32767.6 rounds to 32768, which does not fit in a
    // qint16, so the text is refused.
    QTest::newRow("rounds beyond the largest") << "32767.6" << none;
    QTest::newRow("beyond the smallest") << "-32769" << none;
    QTest::newRow("huge") << "1e300" << none;
    QTest::newRow("letters") << "abc" << none;
    QTest::newRow("number then letters") << "12abc" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("blank") << "  " << none;
    QTest::newRow("infinity") << "inf" << none;
    QTest::newRow("not a number") << "nan" << none;
}

void TestSerialCodec::scaleCode()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    const std::optional<qint16> parsed = ScaleCode::parse(text);
    // A parse must succeed exactly when the row expects a code.
    QCOMPARE(parsed.has_value(), code != -1000000);
    if (parsed)
        QCOMPARE(int(*parsed), code);
}

QTEST_GUILESS_MAIN(TestSerialCodec)
#include "tst_serialcodec.moc"
