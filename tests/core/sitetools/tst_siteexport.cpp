#include "ConfiguredSystem.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "sitetools/SiteExport.h"
#include "sitetools/SiteSnapshot.h"

#include <QBuffer>
#include <QFile>
#include <QTest>
#include <cerrno>

namespace {

// Values of every kind SQLite can hold, many of them no panel would store:
// what the export writes for them is what files already out there hold.
void fillWithOddValues(Connection &db)
{
    db.execute(QStringLiteral(
        "INSERT INTO printer VALUES "
        "(NULL, NULL, NULL), (0, '', '0'), (1, ' ', 1),"
        "(-9223372036854775808, 'comillas \" y barra \\ y / y '' ', 9223372036854775807),"
        "(2147483648, char(1, 2, 7, 8, 9, 10, 11, 12, 13, 27, 31, 127, 128, 159, 160), -1),"
        "(1.5, 'Ñandú «€» 😀 𝄞 ' || char(1114111, 65279, 8232, 8233), -0.0),"
        "(1e15, 1e20, 0.1), (1e-7, 123456789.125, 3.0), (9e999, -9e999, 1e16),"
        "(2, 1e300, 5e-324), (100000, 1000000.0, 123456.0),"
        "(X'00FF41', X'C3B1', X''),"
        "(3, CAST(X'FF41' AS TEXT), CAST(X'EDA080' AS TEXT)),"
        "(4, CAST(X'C080' AS TEXT), CAST(X'F4908080' AS TEXT)),"
        "(5, 'a' || char(0) || 'b', CAST(X'E282' AS TEXT)),"
        "(6, printf('%.300c', 'x'), 'x')"));
    db.execute(QStringLiteral(
        "INSERT INTO bascula VALUES (7, 1, 9600, 8, 'N', 1), ('7', 'dos', 4800.5, NULL, '', 2)"));
}

QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("data/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}

// A disk that fills up after a few bytes.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        if (size > m_room) {
            errno = ENOSPC;
            return -1;
        }
        m_room -= size;
        return size;
    }

private:
    qint64 m_room;
};

std::unique_ptr<Connection> oddSite(SiteFixture &site)
{
    auto db = openConfiguredSystem(site);
    site.addConRow("8", "CAJA1\\TPV", "BARSCAT");
    fillWithOddValues(*db);
    return db;
}

} // namespace

class TestSiteExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheBytesEarlierExportsWrote();
    void aSnapshotWritesTheSameFile();
    void aFailedWriteIsToldWithItsReason();
};

// The expected file and warnings are what the export wrote before it
// streamed: files already made must read the same as files made now.
void TestSiteExport::writesTheBytesEarlierExportsWrote()
{
    SiteFixture site;
    auto db = oddSite(site);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QStringList warnings;
    int error = -1;
    QVERIFY(SiteExport::write(
        *db, buffer, [&warnings](const QString &line) { warnings << line; }, &error));
    QCOMPARE(error, 0);
    QCOMPARE(buffer.data(), fixture("odd-site.json"));
    QCOMPARE(warnings.join(u'\n') + u'\n', QString::fromUtf8(fixture("odd-site-warnings.txt")));
}

void TestSiteExport::aSnapshotWritesTheSameFile()
{
    SiteFixture site;
    auto db = oddSite(site);
    QCOMPARE(SiteSnapshot::read(*db).toJson(), fixture("odd-site.json"));
}

void TestSiteExport::aFailedWriteIsToldWithItsReason()
{
    SiteFixture site;
    auto db = oddSite(site);
    // Enough rows to need more than one block.
    db->execute("INSERT INTO printer SELECT prnCod, prnDes, prnTipo FROM printer, "
                "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                "SELECT i FROM n)");
    FullDevice full(1000);
    int error = 0;
    QVERIFY(!SiteExport::write(
        *db, full, [](const QString &) {}, &error));
    QCOMPARE(error, ENOSPC);
}

QTEST_GUILESS_MAIN(TestSiteExport)
#include "tst_siteexport.moc"
