#include "SiteFixture.h"
#include "db/Backup.h"
#include "db/Connection.h"

#include <QDir>
#include <QTest>

// The copies of the system database: whole or absent, never written through
// a link, and only good ones counted when old ones are let go.
class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void copiesAreConsistentAndPrunedToFive();
    void leftoversOfAKilledCopyAreRemoved();
    void aLinkAtTheNameIsNeverFollowed();
    void brokenCopiesNeverPushGoodOnesOut();
    void copyThatCannotBeMadeIsSaid();

private:
    QString folder() const { return QFileInfo(site->systemPath()).absolutePath(); }
    QStringList copies() const
    {
        return QDir(folder()).entryList({"TLPNSYS.MDB.*"}, QDir::Files | QDir::System, QDir::Name);
    }
    QString make(const QDateTime &when)
    {
        QString why;
        const std::optional<QString> copy = Backup::make(*db, &why, when);
        if (!copy)
            qWarning("%s", qPrintable(why));
        return copy.value_or(QString());
    }

    const QDateTime start{QDate(2026, 12, 12), QTime(10, 0)};
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> db;
};

void TestBackup::init()
{
    site = std::make_unique<SiteFixture>();
    site->createSystemDatabase();
    site->addConRow("8", "SRV", "CAT");
    db = site->openSystem();
}

void TestBackup::cleanup()
{
    db.reset();
    site.reset();
}

void TestBackup::copiesAreConsistentAndPrunedToFive()
{
    // A reader in the middle of its work does not stop the copy.
    db->beginTransaction();
    db->query("SELECT * FROM con");
    for (int i = 0; i < 7; ++i)
        QVERIFY(!make(start.addSecs(i)).isEmpty());
    db->commit();
    // Two in the same instant do not overwrite each other.
    const QString last = make(start.addSecs(6));
    QCOMPARE(QFileInfo(last).fileName(), QStringLiteral("TLPNSYS.MDB.20261212-100006001.bak"));
    QCOMPARE(copies().size(), 8);
    QVERIFY(Backup::prune(site->systemPath()).isEmpty());

    QCOMPARE(copies().size(), Backup::kKept);
    QCOMPARE(copies().first(), QStringLiteral("TLPNSYS.MDB.20261212-100003000.bak"));
    QVERIFY(!Backup::problemWith(last));
    const QList<Backup::Info> listed = Backup::list(site->systemPath());
    QCOMPARE(listed.size(), Backup::kKept);
    QCOMPARE(listed.last().stamp, start.addSecs(6).addMSecs(1));
    QCOMPARE(listed.last().rows, (QList<QPair<QString, qint64>>{{"con", 1}}));
}

void TestBackup::leftoversOfAKilledCopyAreRemoved()
{
    // A kill during a copy: a partial temporary, and a journal beside an
    // old-style copy that would roll it back to nothing where it lies.
    QFile partial(folder() + "/TLPNSYS.MDB.20261212-095959000.bak.tmp");
    QVERIFY(partial.open(QIODevice::WriteOnly));
    partial.write("SQLite format 3", 15);
    partial.close();
    for (const char *name : {"TLPNSYS.MDB.20261212-095959000.bak.tmp-journal",
                             "TLPNSYS.MDB.20261212-095958000.bak-journal"}) {
        QFile journal(folder() + "/" + name);
        QVERIFY(journal.open(QIODevice::WriteOnly));
    }
    const QString copy = make(start);
    QVERIFY(!copy.isEmpty());
    QCOMPARE(copies(), QStringList{"TLPNSYS.MDB.20261212-100000000.bak"});
    QVERIFY(!Backup::problemWith(copy));
}

void TestBackup::aLinkAtTheNameIsNeverFollowed()
{
    QTemporaryDir outside;
    const QString target = outside.filePath("stolen.db");
    const QString name = folder() + "/TLPNSYS.MDB.20261212-100000000.bak";
    QVERIFY(QFile::link(target, name));
    QVERIFY(QFile::link(target, name + ".tmp.unused"));
    const QString copy = make(start);
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("TLPNSYS.MDB.20261212-100000001.bak"));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(name).isSymLink());
    // Nor is a link ever counted or removed as a copy.
    QVERIFY(Backup::prune(site->systemPath()).isEmpty());
    QVERIFY(QFileInfo(name).isSymLink());
}

void TestBackup::brokenCopiesNeverPushGoodOnesOut()
{
    for (int i = 0; i < 5; ++i)
        QVERIFY(!make(start.addSecs(i)).isEmpty());
    // Two newer files at copies' names that are no copies at all.
    const QStringList broken{"TLPNSYS.MDB.20261212-110000000.bak",
                             "TLPNSYS.MDB.20261212-110001000.bak"};
    QFile empty(folder() + "/" + broken[0]);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile cut(folder() + "/" + broken[1]);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write("SQLite format 3\0 and then nothing", 33);
    cut.close();

    const QStringList told = Backup::prune(site->systemPath());
    QCOMPARE(told.size(), 2);
    QVERIFY2(told[0].contains(broken[1]) && told[0].contains("no sirve"), qPrintable(told[0]));
    // Five good ones kept, the broken ones left for the installer to see.
    QCOMPARE(copies().size(), 7);
    int good = 0;
    for (const Backup::Info &info : Backup::list(site->systemPath()))
        good += info.problem ? 0 : 1;
    QCOMPARE(good, 5);
}

void TestBackup::copyThatCannotBeMadeIsSaid()
{
    // A name the file system cannot hold once the stamp is added: root
    // ignores a read-only folder, but not that.
    db.reset();
    const QString name = QString(236, u'T') + ".MDB";
    QVERIFY(QFile::rename(site->systemPath(), folder() + "/" + name));
    db = Connection::open(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\" + name,
        site->options());
    QString why;
    QVERIFY(!Backup::make(*db, &why));
    QVERIFY2(why.startsWith("no se puede crear"), qPrintable(why));
    QCOMPARE(QDir(folder()).entryList({"*.bak*"}).size(), 0);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
