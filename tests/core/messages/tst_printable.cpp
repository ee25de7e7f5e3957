/*
 * Checks Printable::escaped row by row: printable text, including letters beyond ASCII and a whole
 * surrogate pair, passes unchanged, while each control character becomes a \x escape.
 */
#include "messages/Printable.h"

#include <QTest>

// What was stored goes out on one line, control characters written out,
// everything else as it is.
class TestPrintable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escaped_data();
    void escaped();
};

void TestPrintable::escaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QString("Impresora 5") << QString("Impresora 5");
    QTest::newRow("accents and an arrow")
        << QString("Descripción: — → Ñu") << QString("Descripción: — → Ñu");
    QTest::newRow("a pair of halves")
        << QString::fromUtf8("caja \xF0\x9F\x92\xB6") << QString::fromUtf8("caja \xF0\x9F\x92\xB6");
    // A C0 control is written with two hex digits.
    QTest::newRow("bell") << QString("Star\a") << QString("Star\\x07");
    QTest::newRow("line break and escape")
        << QString("uno\ndos\x1b") << QString("uno\\x0ados\\x1b");
    QTest::newRow("delete and a C1 control")
        << (QString("a\x7f") + QChar(0x85)) << QString("a\\x7f\\x85");
    // A lone surrogate half is escaped by its code unit with four hex digits; a whole pair is
    // kept.
    QTest::newRow("half of a pair alone")
        << (QString("x") + QChar(0xd800) + QString("y")) << QString("x\\xd800y");
    // A null QString comes back empty.
    QTest::newRow("empty") << QString() << QString();
}

void TestPrintable::escaped()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Printable::escaped(text), shown);
}

QTEST_GUILESS_MAIN(TestPrintable)
#include "tst_printable.moc"
