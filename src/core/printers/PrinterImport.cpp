/*
 * Imports the printer list file into the printer table and keeps what the user must be told
 * afterwards. run() reads the file through the drive root with a size bound and hands its bytes to
 * the parser. It then logs each rejected line and inserts the accepted rows with one prepared
 * statement, reporting progress as it goes. summary() reads the file state, imported count and
 * rejected lines that run() sets, so it only has something to report after run().
 */
#include "printers/PrinterImport.h"

#include "copies/BoundedFile.h"
#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "printers/PrinterListParser.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrinterImport, "tpv.printers", QtInfoMsg)

namespace {

// Often enough for a progress bar to move, rarely enough to cost nothing.
constexpr qint64 kProgressEvery = 1000;
// A message box is no place for a long list; the log has every line.
constexpr std::size_t kLinesInSummary = 10;

} // namespace

PrinterImport::PrinterImport(DriveRoot driveRoot, Progress progress)
    : m_driveRoot(std::move(driveRoot)), m_progress(std::move(progress))
{
}

QString PrinterImport::listPath()
{
    // A DOS-style path, resolved under the drive root rather than opened directly.
    return QStringLiteral("c:\\talpiron\\tpv\\p.inf");
}

void PrinterImport::run(Connection &connection)
{
    // The counts are reset on each run, so summary() reports only the latest one. m_fileState
    // needs no reset, because readList() sets it on every one of its paths.
    m_imported = 0;
    m_rejected.clear();
    const std::optional<QByteArray> content = readList();
    if (!content)
        return;
    PrinterList list = PrinterListParser::parse(*content);
    // The rejected lines are moved out rather than copied; the rows stay in list for insert().
    m_rejected = std::move(list.rejected);
    for (const RejectedLine &line : m_rejected)
        qCWarning(lcPrinterImport).noquote()
            << "p.inf line" << line.lineNumber << "left out:" << line.reason;
    insert(connection, list.rows);
}

std::optional<QByteArray> PrinterImport::readList()
{
    const std::optional<QString> local = m_driveRoot.resolveExisting(listPath());
    if (!local) {
        m_fileState = FileState::Missing;
        qCWarning(lcPrinterImport).noquote()
            << listPath() << "not found under" << m_driveRoot.directory();
        return std::nullopt;
    }
    // Read inside the printer table's transaction: a FIFO or a device left
    // at the name must not hold it, nor fill the memory.
    const std::optional<QByteArray> content =
        BoundedFile::read(*local, kMaxListBytes, &m_unreadable);
    if (!content) {
        m_fileState = FileState::Unreadable;
        qCWarning(lcPrinterImport).noquote() << "cannot read" << *local << ":" << m_unreadable;
        return std::nullopt;
    }
    m_fileState = FileState::Read;
    return content;
}

void PrinterImport::insert(Connection &connection, const std::vector<PrinterRow> &rows)
{
    PreparedStatement statement = connection.prepare(
        QStringLiteral("INSERT INTO printer (prncod, prndes, prntipo) VALUES (?, ?, ?)"));
    const auto total = qint64(rows.size());
    for (const PrinterRow &row : rows) {
        statement.bind(0, row.code);
        statement.bind(1, row.description);
        statement.bind(2, row.type);
        statement.step();
        ++m_imported;
        // Progress fires every 1000 rows and once for the last row. For example, 2500 rows report
        // at 1000, 2000 and 2500, and 2000 rows report twice.
        if (m_progress && (m_imported % kProgressEvery == 0 || m_imported == total))
            m_progress(m_imported, total);
    }
}

std::optional<QString> PrinterImport::summary() const
{
    // Missing and Unreadable are reported even though nothing was imported. NotRead, before any
    // run, says nothing.
    switch (m_fileState) {
    case FileState::NotRead:
        return std::nullopt;
    case FileState::Missing:
        // Where it was looked for: the log that said so is off unless asked for.
        return QStringLiteral("No se ha encontrado el fichero de impresoras compatibles %1 en la "
                              "carpeta %2, que hace de unidad C:. La tabla de impresoras queda "
                              "vacía.")
            .arg(listPath(), QDir::toNativeSeparators(m_driveRoot.directory()));
    case FileState::Unreadable:
        return QStringLiteral("No se ha podido leer el fichero de impresoras compatibles %1: %2. "
                              "La tabla de impresoras queda vacía.")
            .arg(listPath(), m_unreadable);
    case FileState::Read:
        break;
    }
    // A file that was read in full, with every line accepted, needs no message.
    if (m_rejected.empty())
        return std::nullopt;
    return rejectedSummary();
}

QString PrinterImport::rejectedSummary() const
{
    // One imported printer takes the singular sentence; any other count, zero included, takes the
    // plural.
    QString text = m_imported == 1
                       ? QStringLiteral("Se ha importado 1 impresora de %1.").arg(listPath())
                       : QStringLiteral("Se han importado %1 impresoras de %2.")
                             .arg(m_imported)
                             .arg(listPath());
    text +=
        m_rejected.size() == 1
            ? QStringLiteral(
                  "\nSe ha descartado 1 línea que no tiene el formato código|descripción*tipo:")
            : QStringLiteral(
                  "\nSe han descartado %1 líneas que no tienen el formato código|descripción*tipo:")
                  .arg(m_rejected.size());
    // At most ten rejected lines are listed. With 14 rejected, the text shows ten of them and ends
    // with "… y 4 más.".
    const std::size_t listed = std::min(m_rejected.size(), kLinesInSummary);
    for (std::size_t i = 0; i < listed; ++i)
        text += QStringLiteral("\nlínea %1: %2")
                    .arg(m_rejected[i].lineNumber)
                    .arg(m_rejected[i].reason);
    if (m_rejected.size() > listed)
        text += QStringLiteral("\n… y %1 más.").arg(m_rejected.size() - listed);
    return text;
}
