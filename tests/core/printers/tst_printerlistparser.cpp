/*
 * Tests PrinterListParser::parse, which turns the bytes of the list file into rows of code,
 * description and type, plus rejected lines each carrying a line number and a reason, and the
 * Windows1252 codec used for files that are not UTF-8. A line reads code|description*type. The
 * code comes before the first |, the type is everything after the first * and the description lies
 * between them. UTF-8 with or without a BOM and Windows-1252 bytes are both read, and a
 * description may not hold a control character or more than 255 UTF-16 units.
 */
#include "printers/PrinterListParser.h"
#include "printers/Windows1252.h"

#include <QTest>
#include <limits>

class TestPrinterListParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesOneLine_data();
    void parsesOneLine();
    void numbersLinesAsAnEditorDoes();
    void windows1252RoundTrip_data();
    void windows1252RoundTrip();
    void windows1252KeepsEveryByte();
    void windows1252EncodesUnknownAsQuestionMark();
};

namespace {

// The reasons are compared exactly with the parser's texts.
const QString kNoPipe = QStringLiteral("falta el separador |");
const QString kNoStar = QStringLiteral("falta el separador *");
const QString kStarFirst = QStringLiteral("el * está antes del |");
const QString kBadCode = QStringLiteral("el código no es un número entero");
const QString kCodeRange = QStringLiteral("el código está fuera de rango");
const QString kNoType = QStringLiteral("falta el tipo");
const QString kLongType = QStringLiteral("el tipo debe ser un solo carácter");
const QString kLongDescription = QStringLiteral("la descripción pasa de 255 caracteres");

} // namespace

// Each content holds at most one non-empty line, which either becomes the one
// row or the one rejection; a row count of 0 with no reason means nothing at all.
void TestPrinterListParser::parsesOneLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reason");

    // row adds a case that must give exactly one row and no rejection.
    const auto row = [](const char *name, const QByteArray &content, qint32 code,
                        const QString &description, const QString &type) {
        QTest::newRow(name) << content << 1 << code << description << type << QString();
    };
    // rejected adds a case that must give no row and exactly one rejection with this reason.
    const auto rejected = [](const char *name, const QByteArray &content, const QString &reason) {
        QTest::newRow(name) << content << 0 << 0 << QString() << QString() << reason;
    };
    // nothing adds a case that must give neither a row nor a rejection.
    const auto nothing = [](const char *name, const QByteArray &content) {
        QTest::newRow(name) << content << 0 << 0 << QString() << QString() << QString();
    };

    row("plain", "12|Impresora 80 mm*1\r\n", 12, QStringLiteral("Impresora 80 mm"),
        QStringLiteral("1"));
    row("empty description", "3|*0\r\n", 3, QString(), QStringLiteral("0"));
    // Only the first | splits the code from the description; any later | belongs to the
    // description.
    row("second | is description", "7|Modelo A|B*2\r\n", 7, QStringLiteral("Modelo A|B"),
        QStringLiteral("2"));
    row("ends with CR LF", "5|X*1\r\n", 5, QStringLiteral("X"), QStringLiteral("1"));
    row("ends with CR", "5|X*1\r", 5, QStringLiteral("X"), QStringLiteral("1"));
    row("ends with LF", "5|X*1\n", 5, QStringLiteral("X"), QStringLiteral("1"));
    row("no line end", "5|X*1", 5, QStringLiteral("X"), QStringLiteral("1"));
    // A trailing end-of-file byte after the last line end is neither a row nor a rejection.
    row("DOS end-of-file mark", "5|X*1\r\n\x1a", 5, QStringLiteral("X"), QStringLiteral("1"));
    row("empty lines around", "\r\n\r\r\n12|A*1\r\n\n\r\n", 12, QStringLiteral("A"),
        QStringLiteral("1"));
    // Blanks in the description are kept as they are, unlike blanks around the code.
    row("blanks in description kept", "4|  Ticket  *T\r\n", 4, QStringLiteral("  Ticket  "),
        QStringLiteral("T"));
    // The type is one character, and a blank counts.
    row("blank type is a type", "4|Ticket* \r\n", 4, QStringLiteral("Ticket"), QStringLiteral(" "));
    row("Windows-1252 description",
        "9|Peque\xF1"
        "a t\xE9rmica 80 \x80*1\r\n",
        9, QStringLiteral("Pequeña térmica 80 €"), QStringLiteral("1"));
    // Spaces and tabs around the code are trimmed before it is read as a number.
    row("blanks around code", " \t12 |A*1\r\n", 12, QStringLiteral("A"), QStringLiteral("1"));
    row("leading zeros", "007|A*1\r\n", 7, QStringLiteral("A"), QStringLiteral("1"));
    // The code must fit a qint32: 2147483647 and -2147483648 are the bounds.
    row("largest code", "2147483647|A*1\r\n", 2147483647, QStringLiteral("A"), QStringLiteral("1"));
    row("smallest code", "-2147483648|A*1\r\n", std::numeric_limits<qint32>::min(),
        QStringLiteral("A"), QStringLiteral("1"));
    // Exactly 255 characters is still allowed.
    row("255-character description", "1|" + QByteArray(255, 'd') + "*1\r\n", 1, QString(255, u'd'),
        QStringLiteral("1"));

    nothing("empty file", "");
    nothing("only empty lines", "\r\n\r\r\n\n\n\r");

    rejected("no separators", "12 Impresora\r\n", kNoPipe);
    rejected("no |", "12 Impresora*1\r\n", kNoPipe);
    rejected("no *", "12|Impresora 1\r\n", kNoStar);
    rejected("* before |", "12*Impresora|1\r\n", kStarFirst);
    // A line of blanks is not an empty line, so it is rejected for lacking the |.
    rejected("blank line is not empty", "   \r\n", kNoPipe);
    rejected("empty code", "|A*1\r\n", kBadCode);
    rejected("letters in code", "12a|A*1\r\n", kBadCode);
    rejected("blank inside code", "1 2|A*1\r\n", kBadCode);
    rejected("decimal code", "1.5|A*1\r\n", kBadCode);
    rejected("code just too large", "2147483648|A*1\r\n", kCodeRange);
    rejected("code just too small", "-2147483649|A*1\r\n", kCodeRange);
    rejected("code far too large", "99999999999999999999999|A*1\r\n", kCodeRange);
    rejected("type with trailing blank", "4|Ticket*1 \r\n", kLongType);
    // The type is everything after the first *, so "1*2" is three characters long.
    rejected("type is everything after first *", "4|A*1*2\r\n", kLongType);
    rejected("empty type", "4|Ticket*\r\n", kNoType);
    rejected("256-character description", "1|" + QByteArray(256, 'd') + "*1\r\n", kLongDescription);
    // The explicit length 11 keeps the NUL and the bytes after it in the QByteArray.
    rejected("NUL in the description", QByteArray("1|ab\0cd*0\r\n", 11),
             QStringLiteral("tiene el carácter de control \\x00"));
    rejected("escape in the description", "1|ab\x1b[2Jcd*0\r\n",
             QStringLiteral("tiene el carácter de control \\x1b"));
    // A tab is not rejected as a control character.
    row("a tab is a blank", "1|ab\tcd*0\r\n", 1, QStringLiteral("ab\tcd"), QStringLiteral("0"));
    // The five bytes Windows-1252 leaves undefined are C1 controls once read.
    for (const char *name : {"undefined byte 0x81", "undefined byte 0x8d", "undefined byte 0x8f",
                             "undefined byte 0x90", "undefined byte 0x9d"}) {
        // The last two characters of the name are the byte's hex digits, used both for the content
        // and for the expected escape.
        const QByteArray hex = QByteArray(name).right(2);
        rejected(name, "1|ab" + QByteArray::fromHex(hex) + "cd*0\r\n",
                 "tiene el carácter de control \\x" + QString::fromLatin1(hex));
    }
    rejected("DEL in the description",
             "1|ab\x7f"
             "cd*0\r\n",
             QStringLiteral("tiene el carácter de control \\x7f"));
    // Saved as UTF-8 by a modern editor: with its BOM, or without it.
    row("UTF-8",
        "9|\xC3\x91"
        "and\xC3\xBA 80 \xE2\x82\xAC*1\r\n",
        9, QStringLiteral("Ñandú 80 €"), QStringLiteral("1"));
    row("UTF-8 with BOM",
        "\xEF\xBB\xBF"
        "9|\xC3\x91"
        "and\xC3\xBA*1\r\n",
        9, QStringLiteral("Ñandú"), QStringLiteral("1"));
    row("ASCII with BOM",
        "\xEF\xBB\xBF"
        "12|A*1\r\n",
        12, QStringLiteral("A"), QStringLiteral("1"));
    // Length counts UTF-16 units: 253 plus one character outside the BMP, which takes two, makes
    // 255.
    row("UTF-8 outside the BMP counts two", "1|" + QByteArray(253, 'd') + "\xF0\x9F\x96\xA8*1", 1,
        QString(253, u'd') + QStringLiteral("\U0001F5A8"), QStringLiteral("1"));
    // 254 plus two makes 256, one too many.
    rejected("UTF-8 too long outside the BMP", "1|" + QByteArray(254, 'd') + "\xF0\x9F\x96\xA8*1",
             kLongDescription);
    rejected("UTF-8 C1 control",
             "1|ab\xC2\x85"
             "cd*0\r\n",
             QStringLiteral("tiene el carácter de control \\x85"));
    // Files joined together, each with its BOM (the first one empty).
    row("BOM opening a line",
        "\xEF\xBB\xBF\r\n\xEF\xBB\xBF"
        "2|\xC3\x91*0",
        2, QStringLiteral("Ñ"), QStringLiteral("0"));
    // Here the BOM stands where the type would be, so it is rejected instead of skipped.
    rejected("BOM inside a line", "3|A*\xEF\xBB\xBF",
             QStringLiteral("tiene una marca de orden de bytes (U+FEFF) dentro de la línea"));
    // Once the file opens with a BOM, a line in Windows-1252 is no longer accepted.
    rejected("BOM then a line that is not UTF-8",
             "\xEF\xBB\xBF"
             "1|Peque\xF1"
             "a*0\r\n",
             QStringLiteral("no es UTF-8 válido, aunque el fichero empieza como UTF-8"));
}

void TestPrinterListParser::parsesOneLine()
{
    QFETCH(QByteArray, content);
    QFETCH(int, rowCount);
    QFETCH(qint32, code);
    QFETCH(QString, description);
    QFETCH(QString, type);
    QFETCH(QString, reason);

    const PrinterList list = PrinterListParser::parse(content);

    // The row count is always compared; the fields only when one row is expected.
    QCOMPARE(list.rows.size(), std::size_t(rowCount));
    if (rowCount == 1) {
        QCOMPARE(list.rows[0].code, code);
        QCOMPARE(list.rows[0].description.toString(), description);
        QCOMPARE(list.rows[0].type.toString(), type);
    }
    if (reason.isEmpty()) {
        QCOMPARE(list.rejected.size(), std::size_t(0));
    } else {
        QCOMPARE(list.rejected.size(), std::size_t(1));
        QCOMPARE(list.rejected[0].reason, reason);
    }
}

void TestPrinterListParser::numbersLinesAsAnEditorDoes()
{
    // Mixed line ends on purpose: CR LF is one end, LF LF and LF CR are two.
    const QByteArray content = "1|A*1\r\n"       // 1
                               "\r\n"            // 2
                               "sin separador\r" // 3 rejected
                               "2|B*1\n"         // 4
                               "\n"              // 5
                               "\r"              // 6
                               "x|C*1\r\n"       // 7 rejected
                               "3|D*1\r\n"       // 8
                               "\r\n"            // 9
                               "4|E*12";         // 10 rejected, no line end

    // Empty lines give nothing but are still counted, so the reported numbers match an editor's.
    const PrinterList list = PrinterListParser::parse(content);

    QCOMPARE(list.rows.size(), std::size_t(3));
    QCOMPARE(list.rows[0].code, 1);
    QCOMPARE(list.rows[1].code, 2);
    QCOMPARE(list.rows[2].code, 3);
    QCOMPARE(list.rows[2].description.toString(), QStringLiteral("D"));

    QCOMPARE(list.rejected.size(), std::size_t(3));
    QCOMPARE(list.rejected[0].lineNumber, 3);
    QCOMPARE(list.rejected[0].reason, kNoPipe);
    QCOMPARE(list.rejected[1].lineNumber, 7);
    QCOMPARE(list.rejected[1].reason, kBadCode);
    QCOMPARE(list.rejected[2].lineNumber, 10);
    QCOMPARE(list.rejected[2].reason, kLongType);
}

void TestPrinterListParser::windows1252RoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Each text decodes from, and encodes to, exactly these bytes.
    QTest::newRow("ñ") << QStringLiteral("ñ") << QByteArray("\xF1");
    QTest::newRow("é") << QStringLiteral("é") << QByteArray("\xE9");
    QTest::newRow("€") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("Spanish sentence")
        << QStringLiteral("Año: configuración del cajón, 12,50 € «ÁÉÍÓÚÜ¿¡»")
        << QByteArray("A\xF1o: configuraci\xF3n del caj\xF3n, 12,50 \x80 "
                      "\xAB\xC1\xC9\xCD\xD3\xDA\xDC\xBF\xA1\xBB");
    QTest::newRow("high controls") << QStringLiteral("‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ")
                                   << QByteArray("\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C"
                                                 "\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A"
                                                 "\x9B\x9C\x9E\x9F");
    // The five undefined bytes map to the code points of the same value, and back.
    QTest::newRow("undefined bytes")
        << QStringLiteral("\u0081\u008D\u008F\u0090\u009D") << QByteArray("\x81\x8D\x8F\x90\x9D");
}

void TestPrinterListParser::windows1252RoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(Windows1252::decode(bytes), text);
    QCOMPARE(Windows1252::encode(text), bytes);
}

void TestPrinterListParser::windows1252KeepsEveryByte()
{
    // Filled right after with every byte value from 0 to 255.
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);

    const QString text = Windows1252::decode(all);

    // One character per byte, so 256 in and 256 out, and encoding gives back the same bytes.
    QCOMPARE(text.size(), qsizetype(256));
    QCOMPARE(Windows1252::encode(text), all);
}

void TestPrinterListParser::windows1252EncodesUnknownAsQuestionMark()
{
    // U+0080 is not the character of byte 0x80 (that is €), so it has no byte.
    QCOMPARE(Windows1252::encode(QStringLiteral("a\u0080b")), QByteArray("a?b"));
    // Each character with no byte becomes one '?', and a character outside the BMP also gives a
    // single '?', not one per surrogate half.
    QCOMPARE(Windows1252::encode(QStringLiteral("Ω → 😀")), QByteArray("? ? ?"));
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPrinterListParser)
#include "tst_printerlistparser.moc"
