#include "SiteFixture.h"
#include "copies/Backup.h"
#include "copies/RestoreFile.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The copies of the system database: whole or absent, never written through
// a link, and only good ones counted when old ones are let go.
class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void copiesAreConsistentAndPrunedToFive();
    void theCopyJustMadeIsKeptWhateverTheClock();
    void leftoversOfAKilledCopyAreRemoved();
    void aCopyWhoseChangeNeverCommittedIsNotKept();
    void sequencesStayInOrderPastAnyWidth();
    void anotherInstancesCopyIsLeftAlone();
    void aLinkAtTheNameIsNeverFollowed();
    void aLinkToTheDatabaseIsNeverTakenForALeftover();
    void brokenCopiesNeverPushGoodOnesOut();
    void aWalSiteLeavesNothingBesideItsCopies();
    void anUntouchedCopyIsCheckedOnce();
    void aCopyInDoubtIsCheckedAgain_data();
    void aCopyInDoubtIsCheckedAgain();
    void theCheckGoesWithItsCopy();
    void copyThatCannotBeMadeIsSaid();
    void hostileFilesAreNotRestored_data();
    void hostileFilesAreNotRestored();
    void restoreKeepsTheJournalModeAndTakesOtherPageSizes();

private:
    QString folder() const { return QFileInfo(site->systemPath()).absolutePath(); }
    QStringList copies() const
    {
        return QDir(folder()).entryList({"TLPNSYS.MDB.*"}, QDir::Files | QDir::System, QDir::Name);
    }
    // A copy whose change has committed, named and not yet pruned.
    QString make(const QDateTime &when, const QString &reason = "importar a.json")
    {
        QString why;
        std::optional<QString> copy = Backup::make(*db, reason, &why, when);
        if (copy)
            copy = Backup::name(*copy, &why);
        if (!copy)
            qWarning("%s", qPrintable(why));
        return copy.value_or(QString());
    }
    // A temporary at the name a process of that pid would give it.
    QString leftover(const QString &kind, qint64 pid) const
    {
        const QString path = QString("%1/TLPNSYS.MDB.%2.1.%3.tmp").arg(folder(), kind).arg(pid);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("SQLite format 3", 15) != 15)
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }
    // The POSIX locks this process holds on path's file, as the kernel lists
    // them; nothing when it does not.
    static std::optional<int> locksOn(const QString &path)
    {
        struct stat status
        {
        };
        QFile locks("/proc/locks");
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 ||
            !locks.open(QIODevice::ReadOnly))
            return std::nullopt;
        int count = 0;
        const QByteArray inode = ':' + QByteArray::number(quint64(status.st_ino));
        for (const QByteArray &line : locks.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 5 && fields.at(1) == "POSIX" &&
                fields.at(4) == QByteArray::number(::getpid()) && fields.at(5).endsWith(inode))
                ++count;
        }
        return count;
    }
    // The inode of what is remembered of copy's check: a new one, or none,
    // when it was checked again.
    static ino_t checkOf(const QString &copy)
    {
        struct stat status
        {
        };
        return ::stat(QFile::encodeName(copy + ".comprobada").constData(), &status) == 0
                   ? status.st_ino
                   : 0;
    }
    // A system database built by SQL, as another program could leave one.
    QString fileWith(const QStringList &statements) const;

    const QDateTime start{QDate(2026, 12, 12), QTime(10, 0)};
    // Above any pid the system gives: a process long gone.
    static constexpr qint64 kGone = 2147483647;
    // Files built for the cases, apart from the site's drive.
    QTemporaryDir files;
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

QString TestBackup::fileWith(const QStringList &statements) const
{
    static int made = 0;
    const QString path = files.filePath(QString("other%1.db").arg(++made));
    sqlite3 *handle = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &handle);
    for (const QString &statement : statements) {
        char *error = nullptr;
        if (sqlite3_exec(handle, statement.toUtf8().constData(), nullptr, nullptr, &error) !=
            SQLITE_OK)
            qWarning("%s: %s", qPrintable(statement), error);
    }
    sqlite3_close(handle);
    return path;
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
    QCOMPARE(QFileInfo(last).fileName(),
             QStringLiteral("TLPNSYS.MDB.000008.20261212-100006000.bak"));
    QCOMPARE(copies().size(), 16); // each with why it was taken
    const Backup::Pruned pruned = Backup::keep(last);
    QVERIFY(pruned.broken.isEmpty());
    QCOMPARE(pruned.removed, (QStringList{"TLPNSYS.MDB.000003.20261212-100002000.bak",
                                          "TLPNSYS.MDB.000002.20261212-100001000.bak",
                                          "TLPNSYS.MDB.000001.20261212-100000000.bak"}));

    // Each with why it was taken, and the older ones with their check.
    QCOMPARE(copies().size(), 3 * Backup::kKept - 1);
    QCOMPARE(copies().first(), QStringLiteral("TLPNSYS.MDB.000004.20261212-100003000.bak"));
    QCOMPARE(copies().filter(".comprobada").size(), Backup::kKept - 1);
    QVERIFY(!Backup::problemWith(last));
    const QList<Backup::Info> listed = Backup::list(site->systemPath());
    QCOMPARE(listed.size(), Backup::kKept);
    QCOMPARE(listed.last().stamp, start.addSecs(6));
    QCOMPARE(listed.last().reason, "importar a.json");
    QCOMPARE(listed.last().rows, (QList<QPair<QString, qint64>>{{"con", 1}}));
}

void TestBackup::theCopyJustMadeIsKeptWhateverTheClock()
{
    // Copies named in the future, by a clock that was ahead or by hand, in
    // the format of earlier versions and in today's.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!make(start.addYears(1).addSecs(i)).isEmpty());
    QVERIFY(QFile::copy(folder() + "/" + copies().first(),
                        folder() + "/TLPNSYS.MDB.20991231-235959999.bak"));
    // The clock has gone back: the copy made now is the newest all the same.
    const QString now = make(start.addYears(-3), "restaurar b.bak");
    const Backup::Pruned pruned = Backup::keep(now);
    QVERIFY(QFileInfo::exists(now));
    // What went are the oldest made: the one of the earlier version's
    // format, then the first of today's.
    QCOMPARE(pruned.removed, (QStringList{"TLPNSYS.MDB.000001.20271212-100000000.bak",
                                          "TLPNSYS.MDB.20991231-235959999.bak"}));
    QCOMPARE(Backup::list(site->systemPath()).last().path, now);
}

void TestBackup::leftoversOfAKilledCopyAreRemoved()
{
    // A kill during a copy: a partial temporary no one holds, its journal,
    // a journal beside an old-style copy, files of a WAL check, a reason
    // whose copy is gone.
    QFile partial(folder() + "/TLPNSYS.MDB.000001.20261212-095959000.bak.2147483647.tmp");
    QVERIFY(partial.open(QIODevice::WriteOnly));
    partial.write("SQLite format 3", 15);
    partial.close();
    // Today's: a copy and a restore's private copy.
    leftover("copia", kGone);
    leftover("restaurar", kGone);
    for (const char *name :
         {"TLPNSYS.MDB.000001.20261212-095959000.bak.2147483647.tmp-journal",
          "TLPNSYS.MDB.copia.1.2147483647.tmp-wal", "TLPNSYS.MDB.20261212-095958000.bak-journal",
          "TLPNSYS.MDB.20261212-095958000.bak-wal", "TLPNSYS.MDB.20261212-095958000.bak-shm",
          "TLPNSYS.MDB.000009.20261212-095958000.bak.motivo"}) {
        QFile journal(folder() + "/" + name);
        QVERIFY(journal.open(QIODevice::WriteOnly));
    }
    const QString copy = make(start);
    QVERIFY(!copy.isEmpty());
    QCOMPARE(copies(), (QStringList{"TLPNSYS.MDB.000001.20261212-100000000.bak",
                                    "TLPNSYS.MDB.000001.20261212-100000000.bak.motivo"}));
    QVERIFY(!Backup::problemWith(copy));
}

void TestBackup::aCopyWhoseChangeNeverCommittedIsNotKept()
{
    for (int i = 0; i < Backup::kKept; ++i)
        Backup::keep(make(start.addSecs(i)));
    const QStringList kept = copies();
    // Made, and then the change failed, or was never committed before a kill.
    QString why;
    const std::optional<QString> failed = Backup::make(*db, "importar a.json", &why, start);
    QVERIFY2(failed, qPrintable(why));
    QVERIFY(Backup::list(site->systemPath()).size() == Backup::kKept);
    Backup::discard(*failed);
    QVERIFY(!QFileInfo::exists(*failed));
    leftover("copia", kGone);
    // The next copy neither counts them nor leaves them there.
    const Backup::Pruned pruned = Backup::keep(make(start.addSecs(9)));
    QCOMPARE(pruned.removed, QStringList{kept.first()});
    QCOMPARE(QDir(folder()).entryList({"*.tmp"}, QDir::Files), QStringList());
}

void TestBackup::sequencesStayInOrderPastAnyWidth()
{
    // Copies that reached nine digits, one beyond, and one of the earlier
    // format; the next ones follow them, are listed, and push them out.
    const QString first = make(start);
    for (const char *name :
         {"TLPNSYS.MDB.999999999.20261212-090000000.bak", "TLPNSYS.MDB.20261212-080000000.bak",
          "TLPNSYS.MDB.99999999999999999999.20261212-090000000.bak"})
        QVERIFY(QFile::copy(first, folder() + "/" + name));
    QVERIFY(QFile::remove(first));
    QString last;
    for (int i = 0; i < Backup::kKept; ++i)
        last = Backup::keep(make(start.addSecs(i))).kept;
    QCOMPARE(QFileInfo(last).fileName(),
             QStringLiteral("TLPNSYS.MDB.100000000000000000004.20261212-100004000.bak"));
    QStringList listed;
    for (const Backup::Info &info : Backup::list(site->systemPath()))
        listed << QFileInfo(info.path).fileName().section('.', 2, 2);
    QCOMPARE(listed,
             (QStringList{"100000000000000000000", "100000000000000000001", "100000000000000000002",
                          "100000000000000000003", "100000000000000000004"}));
}

void TestBackup::anotherInstancesCopyIsLeftAlone()
{
    // One held (its owner on another machine sharing the folder, say), one
    // whose owner lives and has not locked it yet.
    const QString theirs = folder() + "/TLPNSYS.MDB.000001.20261212-095959000.bak.2147483647.tmp";
    QFile partial(theirs);
    QVERIFY(partial.open(QIODevice::WriteOnly));
    QVERIFY(::flock(partial.handle(), LOCK_EX) == 0);
    const QString starting = leftover("restaurar", ::getppid());
    QVERIFY(!make(start).isEmpty());
    QVERIFY(QFileInfo::exists(theirs));
    QVERIFY(QFileInfo::exists(starting));
    partial.close();
    QVERIFY(!make(start).isEmpty());
    QVERIFY(!QFileInfo::exists(theirs));
    QVERIFY(QFileInfo::exists(starting));
}

void TestBackup::aLinkAtTheNameIsNeverFollowed()
{
    QTemporaryDir outside;
    const QString target = outside.filePath("stolen.db");
    const QString name = folder() + "/TLPNSYS.MDB.000001.20261212-100000000.bak";
    QVERIFY(QFile::link(target, name));
    const QString copy = make(start);
    QCOMPARE(QFileInfo(copy).fileName(),
             QStringLiteral("TLPNSYS.MDB.000002.20261212-100000000.bak"));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(name).isSymLink());
    // Nor is a link ever counted or removed as a copy.
    QVERIFY(Backup::keep(copy).removed.isEmpty());
    QVERIFY(QFileInfo(name).isSymLink());
}

void TestBackup::aLinkToTheDatabaseIsNeverTakenForALeftover()
{
    // A hard link to the database at the name of a temporary whose owner is
    // gone: opening and closing it would drop the locks SQLite holds.
    const QString link = QString("%1/TLPNSYS.MDB.copia.1.%2.tmp").arg(folder()).arg(kGone);
    QCOMPARE(::link(QFile::encodeName(site->systemPath()).constData(),
                    QFile::encodeName(link).constData()),
             0);
    db->beginTransaction();
    db->query("SELECT count(*) FROM con");
    const std::optional<int> held = locksOn(site->systemPath());
    if (!held || *held == 0)
        QSKIP("the kernel does not list this process's locks here");
    Backup::removeLeftovers(site->systemPath());
    QCOMPARE(locksOn(site->systemPath()), held);
    // Not this program's to remove either.
    QVERIFY(QFileInfo::exists(link));
    db->commit();
}

void TestBackup::brokenCopiesNeverPushGoodOnesOut()
{
    for (int i = 0; i < 5; ++i)
        QVERIFY(!make(start.addSecs(i)).isEmpty());
    // Two later files at copies' names that are no copies at all.
    const QStringList broken{"TLPNSYS.MDB.000006.20261212-110000000.bak",
                             "TLPNSYS.MDB.000007.20261212-110001000.bak"};
    QFile empty(folder() + "/" + broken[0]);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile cut(folder() + "/" + broken[1]);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write("SQLite format 3\0 and then nothing", 33);
    cut.close();

    const QString last = make(start.addSecs(9));
    const Backup::Pruned pruned = Backup::keep(last);
    QCOMPARE(pruned.broken.size(), 2);
    QVERIFY2(pruned.broken[0].contains(broken[1]) && pruned.broken[0].contains("no sirve"),
             qPrintable(pruned.broken[0]));
    QCOMPARE(pruned.removed.size(), 1);
    // Five good ones kept, the broken ones left for the installer to see.
    int good = 0;
    for (const Backup::Info &info : Backup::list(site->systemPath()))
        good += info.problem ? 0 : 1;
    QCOMPARE(good, 5);
}

void TestBackup::aWalSiteLeavesNothingBesideItsCopies()
{
    db->execute("PRAGMA journal_mode=WAL");
    for (int i = 0; i < 7; ++i)
        Backup::keep(make(start.addSecs(i)));
    Backup::list(site->systemPath());
    const QStringList beside =
        QDir(folder()).entryList({"TLPNSYS.MDB.*-wal", "TLPNSYS.MDB.*-shm"}, QDir::Files);
    QVERIFY2(beside.isEmpty(), qPrintable(beside.join(' ')));
}

void TestBackup::anUntouchedCopyIsCheckedOnce()
{
    const QString older = make(start);
    Backup::keep(make(start.addSecs(1)));
    const ino_t checked = checkOf(older);
    QVERIFY(checked != 0);
    Backup::keep(make(start.addSecs(2)));
    QCOMPARE(checkOf(older), checked);
    // The listing checks them all, and remembers what it found.
    Backup::list(site->systemPath());
    QVERIFY(checkOf(older) != checked);
    QVERIFY(checkOf(older) != 0);
}

void TestBackup::aCopyInDoubtIsCheckedAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("broken");
    // Damaged after its check, its size and modification time put back as
    // they were: only its change time, which no one can set back, tells.
    QTest::newRow("damaged, size and time as before") << "damage" << true;
    QTest::newRow("another copy's check beside it") << "other" << false;
    QTest::newRow("check cut short") << "cut" << false;
    QTest::newRow("check not a line of ours") << "garbled" << false;
}

void TestBackup::aCopyInDoubtIsCheckedAgain()
{
    QFETCH(QString, change);
    QFETCH(bool, broken);
    const QString older = make(start);
    const QString other = make(start.addSecs(1));
    Backup::keep(make(start.addSecs(2)));
    const ino_t checked = checkOf(older);
    QVERIFY(checked != 0 && checkOf(other) != 0);

    if (change == "damage") {
        struct stat before
        {
        };
        QCOMPARE(::stat(QFile::encodeName(older).constData(), &before), 0);
        QFile file(older);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write("XQLite", 6);
        file.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(older).constData(), times, 0), 0);
        QCOMPARE(QFileInfo(older).size(), qint64(before.st_size));
    } else {
        QFile remembered(older + ".comprobada");
        QVERIFY(remembered.open(QIODevice::ReadWrite));
        QByteArray line = remembered.readAll();
        if (change == "other") {
            QFile theirs(other + ".comprobada");
            QVERIFY(theirs.open(QIODevice::ReadOnly));
            line = theirs.readAll();
        } else if (change == "cut") {
            line.chop(3);
        } else {
            line.replace("bien", "mal!");
        }
        remembered.resize(0);
        remembered.write(line);
    }

    const Backup::Pruned pruned = Backup::keep(make(start.addSecs(3)));
    QCOMPARE(pruned.broken.size(), broken ? 1 : 0);
    if (broken) {
        QVERIFY(pruned.broken[0].contains(QFileInfo(older).fileName()));
        QCOMPARE(checkOf(older), ino_t(0));
    } else {
        QVERIFY(checkOf(older) != 0 && checkOf(older) != checked);
    }
}

void TestBackup::theCheckGoesWithItsCopy()
{
    for (int i = 0; i < Backup::kKept + 1; ++i)
        make(start.addSecs(i));
    const QString last = make(start.addSecs(9));
    const Backup::Pruned pruned = Backup::keep(last);
    QCOMPARE(pruned.removed.size(), 2);
    for (const QString &gone : pruned.removed)
        QVERIFY(!QFileInfo::exists(folder() + "/" + gone + ".comprobada"));
    // A named copy whose change then failed goes with all beside it.
    QFile::copy(folder() + "/" + copies().first() + ".comprobada", last + ".comprobada");
    Backup::discard(last);
    QCOMPARE(copies().filter(QFileInfo(last).fileName()), QStringList());
    // A check whose copy is gone is a leftover.
    const QString orphan = folder() + "/TLPNSYS.MDB.000099.20261212-095958000.bak.comprobada";
    QVERIFY(QFile(orphan).open(QIODevice::WriteOnly));
    Backup::removeLeftovers(site->systemPath());
    QVERIFY(!QFileInfo::exists(orphan));
    QCOMPARE(copies().filter(".comprobada").size(), Backup::kKept - 1);
}

void TestBackup::copyThatCannotBeMadeIsSaid()
{
    // A name the file system cannot hold once the stamp is added: root
    // ignores a read-only folder, but not that.
    db.reset();
    const QString name = QString(240, u'T') + ".MDB";
    QVERIFY(QFile::rename(site->systemPath(), folder() + "/" + name));
    db =
        Connection::open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\" + name,
                         site->options());
    QString why;
    QVERIFY(!Backup::make(*db, "importar", &why));
    QVERIFY2(why.startsWith("no se puede crear"), qPrintable(why));
    QCOMPARE(QDir(folder()).entryList({"*.bak*"}).size(), 0);
}

void TestBackup::hostileFilesAreNotRestored_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("problem");
    const QString con = "CREATE TABLE con (ConTipo INT, ConServer VARCHAR(50), catalogo "
                        "VARCHAR(50)); INSERT INTO con VALUES (8, 'S', 'C')";
    const QString printer = "CREATE TABLE printer (prnCod INT, prnDes VARCHAR(255), prnTipo "
                            "VARCHAR(1))";
    QTest::newRow("trigger") << fileWith({con, printer,
                                          "CREATE TABLE Cashconnect (Rutafichero VARCHAR(100))",
                                          "CREATE TRIGGER t AFTER INSERT ON Cashconnect BEGIN "
                                          "DELETE FROM printer; END"})
                             << "tiene el disparador t";
    QTest::newRow("view") << fileWith({con,
                                       "CREATE TABLE p (prnCod INT, prnDes VARCHAR(255), "
                                       "prnTipo VARCHAR(1))",
                                       "CREATE VIEW printer AS SELECT * FROM p"})
                          << "tiene la vista printer";
    QTest::newRow("con of another program") << fileWith({"CREATE TABLE con (x INTEGER)"})
                                            << "a la tabla con le falta la columna ConTipo";
    QTest::newRow("empty con") << fileWith(
                                      {"CREATE TABLE con (ConTipo INT, ConServer VARCHAR(50))"})
                               << "la tabla con no tiene filas";
    QTest::newRow("a code of another kind")
        << fileWith({con, "CREATE TABLE printer (prnCod BLOB, prnDes VARCHAR(255), prnTipo "
                          "VARCHAR(1))"})
        << "la columna printer.prnCod es de tipo BLOB";
    QTest::newRow("missing") << fileWith({}) + "-none"
                             << "no existe";
    QTest::newRow("the site's own") << "SITE"
                                    << "es la misma base de datos del sistema";
    const QString fifo = files.filePath("tubo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("fifo") << fifo << "es una tubería";
    const QString link = files.filePath("enlace");
    QVERIFY(QFile::link(fileWith({con}), link));
    QTest::newRow("link") << link << "es un enlace simbólico";
    const QString huge = files.filePath("enorme.db");
    QFile sparse(huge);
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(300LL * 1024 * 1024));
    QTest::newRow("too large") << huge << "ocupa 314572800 bytes";
    const QString wal = fileWith({"PRAGMA journal_mode=WAL", con});
    QFile pending(wal + "-wal");
    QVERIFY(pending.open(QIODevice::WriteOnly) && pending.write("x", 1) == 1);
    QTest::newRow("WAL with -wal") << wal << "-wal";
}

void TestBackup::hostileFilesAreNotRestored()
{
    QFETCH(QString, file);
    QFETCH(QString, problem);
    if (file == "SITE")
        file = site->systemPath();
    db->execute("CREATE TABLE IF NOT EXISTS printer (prnCod INT, prnDes VARCHAR(255), prnTipo "
                "VARCHAR(1))");
    db->execute("INSERT INTO printer VALUES (3, 'Mía', '0')");
    QString why;
    QVERIFY(!RestoreFile::take(file, site->systemPath(), &why));
    QVERIFY2(why.contains(problem), qPrintable(why));
    QCOMPARE(db->query("SELECT count(*) AS n FROM printer").value("n").toInt(), 1);
}

void TestBackup::restoreKeepsTheJournalModeAndTakesOtherPageSizes()
{
    const QString con = "CREATE TABLE con (ConTipo INT, ConServer VARCHAR(50), catalogo "
                        "VARCHAR(50)); INSERT INTO con VALUES (1, 'OTRO', 'CAT')";
    for (const QString &setup :
         {QString("PRAGMA journal_mode=WAL"), QString("PRAGMA page_size=1024")}) {
        const QString file = fileWith({setup, con});
        QString why;
        const auto source = RestoreFile::take(file, site->systemPath(), &why);
        QVERIFY2(source, qPrintable(why));
        QVERIFY(source->restoreInto(*db, {ChangeKind::Restore, "--restore"}, [] { return true; }));
        QCOMPARE(db->query("SELECT ConServer FROM con").value("ConServer").toString(), "OTRO");
        QCOMPARE(db->query("PRAGMA journal_mode").value("journal_mode").toString(), "delete");
        db->execute("UPDATE con SET ConServer = 'YO'");
    }
    // A WAL site stays one.
    db->execute("PRAGMA journal_mode=WAL");
    QString why;
    const auto source = RestoreFile::take(fileWith({con}), site->systemPath(), &why);
    QVERIFY2(source, qPrintable(why));
    QVERIFY(source->restoreInto(*db, {ChangeKind::Restore, "--restore"}, [] { return true; }));
    QCOMPARE(db->query("SELECT ConServer FROM con").value("ConServer").toString(), "OTRO");
    QCOMPARE(db->query("PRAGMA journal_mode").value("journal_mode").toString(), "wal");
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
