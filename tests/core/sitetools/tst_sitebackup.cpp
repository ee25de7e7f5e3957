/*
 * Calls SiteBackup::make directly on a fixture's system database and inspects the .bak files it
 * writes beside it. The checks cover how many are kept, how the time stamp names them, that a kept
 * copy opens and reads, and that a copy that cannot be made is reported and leaves no file.
 */
#include "SiteFixture.h"
#include "db/Connection.h"
#include "sitetools/SiteBackup.h"

#include <QDir>
#include <QTest>

class TestSiteBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesAreConsistentAndPrunedToFive();
    void copyThatCannotBeMadeIsSaid();
};

void TestSiteBackup::copiesAreConsistentAndPrunedToFive()
{
    SiteFixture site;
    site.createSystemDatabase();
    site.addConRow("8", "SRV", "CAT");
    auto db = site.openSystem();
    // A reader in the middle of its work does not stop the copy.
    db->beginTransaction();
    db->query("SELECT * FROM con");
    const QDateTime start(QDate(2026, 12, 12), QTime(10, 0));
    for (int i = 0; i < 7; ++i)
        QVERIFY(!SiteBackup::make(*db, start.addSecs(i)));
    db->commit();
    // Two in the same instant do not overwrite each other.
    QVERIFY(!SiteBackup::make(*db, start.addSecs(6)));

    const QDir folder = QFileInfo(site.systemPath()).absoluteDir();
    const QStringList copies = folder.entryList({"TLPNSYS.MDB.*.bak"}, QDir::Files, QDir::Name);
    QCOMPARE(copies.size(), SiteBackup::kKept);
    // Eight copies are made: seconds 0 to 6, then a repeat of second 6. The three oldest are
    // pruned, and the repeat sorts last, ending in 001 where the other copy at second 6 ends in
    // 000.
    QCOMPARE(copies.first(), QStringLiteral("TLPNSYS.MDB.20261212-100003000.bak"));
    QCOMPARE(copies.last(), QStringLiteral("TLPNSYS.MDB.20261212-100006001.bak"));

    QFile::copy(folder.filePath(copies.last()), site.systemPath() + ".restored");
    auto restored = Connection::open(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\TLPNSYS.MDB.restored",
        site.options());
    // The newest copy is a working database that still holds the con row's catalogue.
    QCOMPARE(restored->query("SELECT catalogo FROM con").value("catalogo").toString(),
             QStringLiteral("CAT"));
}

void TestSiteBackup::copyThatCannotBeMadeIsSaid()
{
    // A name the file system cannot hold once the stamp is added: root
    // ignores a read-only folder, but not that.
    SiteFixture site;
    // 236 letters plus ".MDB" make 240 characters. The stamp format shown above adds 23 more,
    // going past the common 255-byte name limit.
    const QString name = QString(236, u'T') + ".MDB";
    site.createSystemDatabase();
    QVERIFY(
        QFile::rename(site.systemPath(), QFileInfo(site.systemPath()).absolutePath() + "/" + name));
    auto db = Connection::open(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\" + name, site.options());
    const auto problem = SiteBackup::make(*db);
    QVERIFY(problem);
    QVERIFY2(problem->startsWith("no se ha podido copiar"), qPrintable(*problem));
    // The failed copy leaves no partial .bak behind.
    QCOMPARE(QDir(QFileInfo(site.systemPath()).absolutePath()).entryList({"*.bak"}).size(), 0);
}

QTEST_GUILESS_MAIN(TestSiteBackup)
#include "tst_sitebackup.moc"
