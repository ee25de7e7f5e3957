/*
 * Checks that StateBlock::pack and StateBlock::unpack round-trip lists of KnownRow unchanged, and
 * that unpack returns std::nullopt for bytes it cannot read as a block. Each check is data-driven:
 * the _data slots add named cases and the matching slots fetch and test them.
 */
#include "history/StateBlock.h"

#include <QTest>

// The recorded rows of a block go into one blob and come back as they were.
class TestStateBlock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsComeBackAsTheyWent_data();
    void rowsComeBackAsTheyWent();
    void damagedBytesAreNoBlock_data();
    void damagedBytesAreNoBlock();
};

void TestStateBlock::rowsComeBackAsTheyWent_data()
{
    QTest::addColumn<std::vector<KnownRow>>("rows");
    QTest::newRow("one row") << std::vector<KnownRow>{{1, 7, "1", QByteArray("\x01\x02", 2)}};
    QTest::newRow("negative places, empty key and image, any byte")
        << std::vector<KnownRow>{{-5000, 0xffffffffu, "", {}},
                                 {-1, 1, "ñ", QByteArray("\x00\xff\x80", 3)},
                                 {1023, 42, "clave larga", QByteArray(300, 'x')}};
    // 1024 rows with places 1024 to 2047. The second field is computed in 64 bits, then cut to its
    // low 32 bits by the quint32 conversion.
    std::vector<KnownRow> full;
    for (qint64 row = 1024; row < 2048; ++row)
        full.push_back({row, quint32(row * 2654435761u), QString::number(row),
                        QByteArray::number(row) + "Impresora"});
    QTest::newRow("a whole block") << full;
}

void TestStateBlock::rowsComeBackAsTheyWent()
{
    QFETCH(std::vector<KnownRow>, rows);
    const QByteArray blob = StateBlock::pack(rows);
    // Comparing with std::optional(rows) fails both when unpack gives nullopt and when it gives
    // rows that differ.
    QCOMPARE(StateBlock::unpack(blob), std::optional(rows));
}

void TestStateBlock::damagedBytesAreNoBlock_data()
{
    QTest::addColumn<QByteArray>("blob");
    const QByteArray good = StateBlock::pack({{1, 7, "1", "abc"}, {2, 8, "2", "def"}});
    QTest::newRow("empty") << QByteArray();
    // Bytes that never went through qCompress, so unpack must not take them as a block.
    QTest::newRow("not compressed") << QByteArray("\x00\x00\x00\x05hello", 9);
    QTest::newRow("cut short") << good.left(good.size() - 3);
    // A valid compressed stream whose content stops inside a row must still give no block.
    QTest::newRow("a row cut short inside") << qCompress(QByteArray("\x02\x07\x00\x00\x00\x01", 6));
}

void TestStateBlock::damagedBytesAreNoBlock()
{
    QFETCH(QByteArray, blob);
    QCOMPARE(StateBlock::unpack(blob), std::nullopt);
}

QTEST_GUILESS_MAIN(TestStateBlock)
#include "tst_stateblock.moc"
