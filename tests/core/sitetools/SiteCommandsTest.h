#pragma once

#include "ConfiguredSystem.h"
#include "LockHolder.h"
#include "SiteFixture.h"
#include "StallServer.h"
#include "copies/Backup.h"
#include "db/Connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

// --export and --import as an installer runs them, from one till to another.

class TestSiteCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesATillsSettingsToAnother();
    void badFileChangesNothing();
    void exportNeverReplacesTheSite();
    void unreadableSiteIsSaid();
    void reportExitsByWhatItFound();
    void badFilesChangeNotAByte_data();
    void badFilesChangeNotAByte();
    void notAFileIsRefusedBeforeReading_data();
    void notAFileIsRefusedBeforeReading();
    void failedImportKeepsTheOlderBackups();
    void exportWarnsOfWhatItsImportWouldRefuse();
    void exportThatCannotBeWrittenSaysWhy();
    void backupsAreListedAndRestored();
    void restoreRefusesWhatIsNoSystemDatabase_data();
    void restoreRefusesWhatIsNoSystemDatabase();
    void aWriterDuringAnImportIsNeverLost();
    void importAndReportShareTheValueRules_data();
    void importAndReportShareTheValueRules();
    void aSiteWithoutTablesGetsThemFirst();
    // Other programs using the site while the tools work on it.
    void aWalSiteKeepsWhatOthersCommit_data();
    void aWalSiteKeepsWhatOthersCommit();
    void restoreWithTheSiteOpenIsRefusedAsLocked();
    void restoreCopiesTheStateItReplaces();
    void restoreAndImportAtOnceKeepBothCopies();
    void aKilledRestoreLeavesNoPrivateCopy_data();
    void aKilledRestoreLeavesNoPrivateCopy();
    void dryRunSaysWhatTheImportRecords_data();
    void dryRunSaysWhatTheImportRecords();
    void repeatedImportsKeepTheFileBounded();
    void aKilledImportLeavesNoNamedCopy();

private:
    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };
    static Result run(const SiteFixture &site, const QStringList &arguments);
    static std::unique_ptr<Connection> bootstrapped(SiteFixture &site);
    static QStringList backupsOf(const SiteFixture &site);
    static QByteArray bytesOf(const QString &path);
    // The sqlite3 shell, another program of the suite writing the site.
    static QString sqliteShell(const QString &database, const QString &sql);
    // The site as it is now, as another program copies it, in path.
    static QString copyOf(const SiteFixture &site, const QString &path);
    static void start(QProcess &program, const SiteFixture &site, const QStringList &arguments);
    // A window's connections: the main one, then the one for con, each
    // having read.
    struct Window
    {
        std::unique_ptr<Connection> main;
        std::unique_ptr<Connection> con;
    };
    static Window openWindow(const SiteFixture &site);
    // What the temporaries beside the site are.
    static QStringList temporariesOf(const SiteFixture &site);
    static QString write(const QTemporaryDir &dir, const QByteArray &content);
    // What a working till exports: a printer, a terminal, a scale.
    static QByteArray goodExport();
    // Two exports of a till of 20,000 printers, every description other in
    // the second.
    static QStringList bigExports();
};
