/*
 * Checks the pure conversions the terminal screens rely on, with no database. CodedList turns
 * stored values into list positions and list positions back into codes. ProfileEntries formats
 * profile numbers with their descriptions. TerminalRules accepts or rejects terminal codes, parses
 * printer codes, and normalizes cash paths. Each data-driven slot compares one function's result
 * with its row.
 */
#include "terminal/CodedList.h"
#include "terminal/ProfileEntries.h"
#include "terminal/TerminalRules.h"

#include <QTest>

// These declarations let optionals be QTest columns and be compared. qint32 is int, so the first
// one also covers the printerCodes column.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<qint16>)

class TestTerminalCodecs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listEntries();
    void storedValues_data();
    void storedValues();
    void codesWritten();
    void profileEntries_data();
    void profileEntries();
    void entriesReadBack_data();
    void entriesReadBack();
    void terminalCodes_data();
    void terminalCodes();
    void printerCodes_data();
    void printerCodes();
    void cashPaths_data();
    void cashPaths();
};

void TestTerminalCodecs::listEntries()
{
    QCOMPARE(CodedList::drawerKinds().entries(),
             QStringList({"0 - No hay", "1 - Conectado impresora", "2 - Conectado puerto serie"}));
    QCOMPARE(CodedList::drawerPorts().entries(),
             QStringList({"com1", "com2", "com3", "com4", "com5", "com6", "com7", "com8", "com9"}));
    QCOMPARE(CodedList::ticketLanguages().entries(),
             QStringList({"0 - Castellano", "1 - Català", "2 - Euskera", "3 - Galego"}));
}

void TestTerminalCodecs::storedValues_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<std::optional<int>>("position");
    const std::optional<int> none;
    // For drawer kinds, the code equals the position, whether stored as text or as a number. Codes
    // past the list, Null, letters and empty text have no position.
    QTest::newRow("drawer none") << "kind" << QVariant("0") << std::optional<int>(0);
    QTest::newRow("drawer serial") << "kind" << QVariant("2") << std::optional<int>(2);
    QTest::newRow("drawer as number") << "kind" << QVariant(1) << std::optional<int>(1);
    QTest::newRow("drawer beyond list") << "kind" << QVariant("3") << none;
    QTest::newRow("drawer Null") << "kind" << QVariant() << none;
    QTest::newRow("drawer letter") << "kind" << QVariant("x") << none;
    QTest::newRow("drawer empty") << "kind" << QVariant("") << none;
    // Drawer ports are shifted by one: code "1" is position 0 and "9" is position 8, so "0" has no
    // position.
    QTest::newRow("port 1 is first") << "port" << QVariant("1") << std::optional<int>(0);
    QTest::newRow("port 3") << "port" << QVariant("3") << std::optional<int>(2);
    QTest::newRow("port 9") << "port" << QVariant("9") << std::optional<int>(8);
    QTest::newRow("port 0") << "port" << QVariant("0") << none;
    QTest::newRow("language Galego") << "language" << QVariant("3") << std::optional<int>(3);
    QTest::newRow("language beyond list") << "language" << QVariant("4") << none;
    // A negative code is no position, even though it parses as a number.
    QTest::newRow("language negative") << "language" << QVariant("-1") << none;
}

void TestTerminalCodecs::storedValues()
{
    QFETCH(QString, list);
    QFETCH(QVariant, stored);
    QFETCH(std::optional<int>, position);
    // Any list name other than "kind" or "port" selects the ticket languages.
    const CodedList &coded = list == "kind"   ? CodedList::drawerKinds()
                             : list == "port" ? CodedList::drawerPorts()
                                              : CodedList::ticketLanguages();
    QCOMPARE(coded.positionOf(stored), position);
}

void TestTerminalCodecs::codesWritten()
{
    // codeAt undoes positionOf: drawer port position 8 writes "9", while drawer kind position 2
    // writes "2".
    QCOMPARE(CodedList::drawerKinds().codeAt(2), "2");
    QCOMPARE(CodedList::drawerPorts().codeAt(0), "1");
    QCOMPARE(CodedList::drawerPorts().codeAt(8), "9");
    QCOMPARE(CodedList::ticketLanguages().codeAt(0), "0");
}

void TestTerminalCodecs::profileEntries_data()
{
    QTest::addColumn<qint64>("profile");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("entry");
    // The number is padded with blanks to three characters before the description. Four digits are
    // followed by one blank instead, so "123Banquetes" has no gap but "1234 Eventos" does.
    QTest::newRow("one digit") << qint64(5) << "Sala"
                               << "5  Sala";
    QTest::newRow("two digits") << qint64(12) << "Pastelería"
                                << "12 Pastelería";
    QTest::newRow("three digits") << qint64(123) << "Banquetes"
                                  << "123Banquetes";
    QTest::newRow("four digits") << qint64(1234) << "Eventos"
                                 << "1234 Eventos";
    QTest::newRow("no description") << qint64(7) << ""
                                    << "7  ";
}

void TestTerminalCodecs::profileEntries()
{
    QFETCH(qint64, profile);
    QFETCH(QString, description);
    QFETCH(QString, entry);
    QCOMPARE(ProfileEntries::of(profile, description), entry);
}

void TestTerminalCodecs::entriesReadBack_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << ProfileEntries::none() << "0   Ninguno";
    // A blank before the words whatever the number's width.
    QTest::newRow("unknown, two digits")
        << ProfileEntries::unknown(45) << "45 (perfil desconocido)";
    QTest::newRow("unknown, three digits")
        << ProfileEntries::unknown(200) << "200 (perfil desconocido)";
    QTest::newRow("unknown, four digits")
        << ProfileEntries::unknown(2002) << "2002 (perfil desconocido)";
}

void TestTerminalCodecs::entriesReadBack()
{
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    // The entries are built in the data function; this slot only compares them with the expected
    // text.
    QCOMPARE(entry, expected);
}

void TestTerminalCodecs::terminalCodes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Only a single ASCII digit from 1 to 9 is accepted. "0", "10", "05", a blank, a sign and a
    // digit from another script are refused.
    QTest::newRow("1") << "1" << true;
    QTest::newRow("9") << "9" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("10") << "10" << false;
    QTest::newRow("two characters") << "05" << false;
    QTest::newRow("letter") << "a" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " " << false;
    QTest::newRow("sign") << "-" << false;
    QTest::newRow("other script's digit") << QString(QChar(0x0663)) << false;
}

void TestTerminalCodecs::terminalCodes()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QCOMPARE(TerminalRules::isTerminalCode(typed), accepted);
}

void TestTerminalCodecs::printerCodes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<qint32>>("code");
    const std::optional<qint32> none;
    // Blanks around the text are trimmed and it is parsed as a signed 32-bit integer, so leading
    // zeros pass.
    QTest::newRow("one digit") << "1" << std::optional<qint32>(1);
    QTest::newRow("leading zero") << "07" << std::optional<qint32>(7);
    QTest::newRow("chosen in the list") << "1234" << std::optional<qint32>(1234);
    QTest::newRow("16-bit limit") << "32767" << std::optional<qint32>(32767);
    // pconfCod holds 32 bits: an imported printer's code is taken whole.
    QTest::newRow("beyond 16 bits") << "70000" << std::optional<qint32>(70000);
    // 2147483648 is one past the largest 32-bit signed value, so it is refused.
    QTest::newRow("beyond 32 bits") << "2147483648" << none;
    QTest::newRow("huge") << "99999999999999999999" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("letter") << "1a" << none;
    // Negative values are accepted down to the 32-bit range, including values below 16 bits.
    QTest::newRow("below 16 bits") << "-32769" << std::optional<qint32>(-32769);
    QTest::newRow("decimal") << "1.5" << none;
    QTest::newRow("blanks around") << " 1 " << std::optional<qint32>(1);
}

void TestTerminalCodecs::printerCodes()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<qint32>, code);
    QCOMPARE(TerminalRules::printerCode(typed), code);
}

void TestTerminalCodecs::cashPaths_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The path is upper-cased and a trailing backslash is added unless one is already there, so an
    // empty path is stored as a single backslash.
    QTest::newRow("backslash added, upper case") << "c:\\cash"
                                                 << "C:\\CASH\\";
    QTest::newRow("already ending in one") << "C:\\Cash\\"
                                           << "C:\\CASH\\";
    QTest::newRow("empty") << ""
                           << "\\";
    QTest::newRow("accented") << "c:\\caña"
                              << "C:\\CAÑA\\";
    // Letter by letter: ß has no single upper-case form, so the length holds.
    QTest::newRow("sharp s") << "c:\\straße"
                             << "C:\\STRAßE\\";
}

void TestTerminalCodecs::cashPaths()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(TerminalRules::cashPath(typed), stored);
}

QTEST_GUILESS_MAIN(TestTerminalCodecs)
#include "tst_terminalcodecs.moc"
