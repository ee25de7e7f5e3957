// A site file as anyone could write it, against the schema the start-up
// itself creates: the reader must never fail, what it accepts must export
// and read back the same, and the diff's lines must print clean.
#include "db/Connection.h"
#include "db/PlatformOptions.h"
#include "messages/MessagePath.h"
#include "messages/Printable.h"
#include "schema/SchemaBootstrap.h"
#include "sitetools/SiteDiff.h"
#include "sitetools/SiteSnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Shows nothing and answers Cancel to every question, so the bootstrap runs with no user.
class Silent : public MessagePath
{
protected:
    void present(Icon, const QString &, const QString &) override {}
    Answer answer(Choices, const QString &, const QString &) override { return Answer::Cancel; }
};

// Built once for all inputs; root is declared first, so it is destroyed last, after the connection
// and snapshot that use its files.
struct Site
{
    QTemporaryDir root;
    std::unique_ptr<Connection> system;
    std::optional<SiteSnapshot> current;
};

Site &site()
{
    // A function-local static is built once, on first use; the lambda seeds the files, opens the
    // connection, runs the bootstrap and reads the baseline.
    static Site site = [] {
        Site made;
        QDir(made.root.path()).mkpath(QStringLiteral("talpiron/tpv"));
        PlatformOptions options;
        options.driveRoot = made.root.path();
        const QString connection = QStringLiteral(
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\TLPNSYS.MDB");
        {
            // The program never creates the suite's files: the site does.
            QSqlDatabase seed =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
            seed.setDatabaseName(made.root.filePath(QStringLiteral("talpiron/tpv/TLPNSYS.MDB")));
            seed.open();
            QSqlQuery(seed).exec(QStringLiteral(
                "CREATE TABLE con (ConTipo TEXT(1), ConServer TEXT(50), catalogo TEXT(20))"));
            QSqlQuery(seed).exec(
                QStringLiteral("INSERT INTO con VALUES ('8', 'CAJA1', 'BARSCAT')"));
            seed.close();
        }
        // Called only after the block closes, so no QSqlDatabase handle for "seed" is still alive.
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));
        made.system = Connection::open(connection, options);
        Silent messages;
        SchemaBootstrap(*made.system, messages, options).run();
        // The snapshot after bootstrap is the baseline that every input is diffed against.
        made.current = SiteSnapshot::read(*made.system);
        return made;
    }();
    return site;
}

// A line prints clean when its escaped form holds no control character below 0x20 and no surrogate
// half.
bool printsClean(const QString &line)
{
    for (const QChar c : Printable::escaped(line)) {
        if (c.unicode() < 0x20 || c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so the application object outlives every input run.
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.warning=false"));
    // Builds the shared site here, before the first input is run.
    site();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    Site &target = site();
    QString problem;
    const std::optional<SiteSnapshot> incoming =
        SiteSnapshot::fromJson(json, *target.system, &problem);
    if (!incoming) {
        // A rejection must carry a reason, and that reason must print clean.
        if (problem.isEmpty() || !printsClean(problem))
            std::abort();
        return 0;
    }
    // What was accepted exports as a file that is accepted again, the same.
    const QByteArray again = incoming->toJson();
    QString secondProblem;
    const std::optional<SiteSnapshot> reread =
        SiteSnapshot::fromJson(again, *target.system, &secondProblem);
    // The second export must match the first byte for byte; the original input need not match
    // either.
    if (!reread || reread->toJson() != again)
        std::abort();
    int lines = 0;
    const SiteDiff diff(*target.current, *incoming, [&lines](const QString &line) {
        ++lines;
        if (!printsClean(line))
            std::abort();
    });
    // Each printed line stands for one added, changed or removed entry, so the count must equal
    // their sum.
    if (lines != diff.added() + diff.changed() + diff.removed())
        std::abort();
    return 0;
}
