/*
 * Checks KeyMap, which keeps (key, row) pairs for a table in buckets stored in tpvconfig_claves.
 * init gives every test a fresh system database with the key tables made by HistoryTables::create,
 * and cleanup closes the connection before dropping the fixture. One test drives KeyMap::move
 * through four seeded random rounds and compares all, rowsOfKey, keyBefore and firstOfKeys with a
 * std::set model of the same pairs; the other cuts one bucket's data short and checks that only a
 * few pairs go missing and that none are invented.
 */
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "history/HistoryTables.h"
#include "history/KeyMap.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <set>

// The key map holds exactly the pairs put in and not taken out, however
// many share a bucket, and answers for a key from its bucket alone.
class TestKeyMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void theMapIsThePairsPutInLessThoseTakenOut();
    void aDamagedBucketLosesOnlyItsOwnPairs();

private:
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> db;
};

namespace {

using Model = std::set<std::pair<QString, qint64>>;

const QString kTable = QStringLiteral("printer");

// Numbers, texts of any script, the empty key: far more keys than buckets.
QString keyOf(quint32 n)
{
    switch (n % 4) {
    case 0:
        return QString::number(n);
    case 1:
        return QStringLiteral("Caja ñ %1").arg(n);
    case 2:
        return QStringLiteral("𝄞%1|%2").arg(n).arg(n * 7);
    default:
        return n % 1000 == 3 ? QString() : QStringLiteral("k%1").arg(n % 3000);
    }
}

KeyMap::Keys sorted(KeyMap::Keys keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

void TestKeyMap::init()
{
    site = std::make_unique<SiteFixture>();
    site->createSystemDatabase();
    db = site->openSystem();
    HistoryTables::create(*db, HistoryTables::keys);
}

void TestKeyMap::cleanup()
{
    db.reset();
    site.reset();
}

void TestKeyMap::theMapIsThePairsPutInLessThoseTakenOut()
{
    // The fixed seed makes the same rounds on every run.
    QRandomGenerator random(38);
    Model model;
    for (int round = 0; round < 4; ++round) {
        // Some pairs that stand go, some come (some twice, some that stand
        // already, some on both sides), negative rows among them.
        KeyMap::Keys gone;
        KeyMap::Keys come;
        for (const auto &pair : model) {
            if (random.bounded(3) == 0)
                gone.push_back(pair);
        }
        for (int i = 0; i < 12000; ++i) {
            const quint32 n = random.bounded(20000u);
            // Every fifth n gets the negative row -n, so negative rows are among those stored.
            come.emplace_back(keyOf(n), qint64(n % 5 == 0 ? -qint64(n) : n));
        }
        // The first tenth of the pairs taken out are also put back, and the model erases gone
        // before inserting come, so those pairs must still stand after move.
        come.insert(come.end(), gone.begin(), gone.begin() + qsizetype(gone.size() / 10));
        for (const auto &pair : gone)
            model.erase(pair);
        model.insert(come.begin(), come.end());
        {
            Transaction transaction(*db, Transaction::Mode::Write);
            KeyMap::move(*db, kTable, gone, come);
            transaction.commit();
        }
        QCOMPARE(sorted(KeyMap::all(*db, kTable)), KeyMap::Keys(model.begin(), model.end()));
        // 3 and 1003 both give the empty key; the others cover each kind of key.
        for (const quint32 n : {0u, 1u, 2u, 3u, 1003u, 4444u, 17001u}) {
            const QString key = keyOf(n);
            std::vector<qint64> rows;
            // Starting at the smallest qint64 finds the first pair of key, so rows come out in
            // ascending order.
            for (auto at = model.lower_bound({key, std::numeric_limits<qint64>::min()});
                 at != model.end() && at->first == key; ++at)
                rows.push_back(at->second);
            QCOMPARE(KeyMap::rowsOfKey(*db, kTable, key), rows);
            // keyBefore(key, 1) must be true exactly when the key's smallest row is below 1.
            QCOMPARE(KeyMap::keyBefore(*db, kTable, key, 1), !rows.empty() && rows.front() < 1);
            QCOMPARE(KeyMap::firstOfKeys(*db, kTable).value(key, -1),
                     rows.empty() ? -1 : rows.front());
        }
    }
    KeyMap::clear(*db, kTable);
    QVERIFY(KeyMap::all(*db, kTable).empty());
}

void TestKeyMap::aDamagedBucketLosesOnlyItsOwnPairs()
{
    KeyMap::Keys come;
    for (qint64 row = 1; row <= 5000; ++row)
        come.emplace_back(QString::number(row), row);
    std::sort(come.begin(), come.end());
    Transaction transaction(*db, Transaction::Mode::Write);
    KeyMap::move(*db, kTable, {}, come);
    // Cuts the last character from the data of the lowest bucket only.
    db->execute("UPDATE tpvconfig_claves SET datos = substr(datos, 1, length(datos) - 1) WHERE "
                "cubo = (SELECT min(cubo) FROM tpvconfig_claves)");
    const KeyMap::Keys left = KeyMap::all(*db, kTable);
    QVERIFY(left.size() < come.size());
    // The damage may cost only the pairs of that bucket, fewer than ten of the 5000, and
    // std::includes checks that everything read was put in.
    QVERIFY(left.size() > come.size() - 10);
    const KeyMap::Keys read = sorted(left);
    QVERIFY(std::includes(come.begin(), come.end(), read.begin(), read.end()));
}

QTEST_GUILESS_MAIN(TestKeyMap)
#include "tst_keymap.moc"
