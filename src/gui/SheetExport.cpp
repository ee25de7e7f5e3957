/*
 * Adds a Ctrl+P action to the window that writes the installation sheet as a PDF. start returns at
 * once when busy or when the allowed callback says no. Otherwise chooseFile asks for a path in
 * Qt's own dialog, and writeTo runs SheetFile::writeFor on a QThread. The worker holds its own
 * copies of the options, file name and font, plus a shared string for the failure text. When the
 * thread finishes, the handler drops the worker, re-enables the action, reports success or failure
 * through MessagePath and emits finished. The destructor waits for a worker still running.
 */
#include "gui/SheetExport.h"

#include "messages/MessagePath.h"
#include "sheet/SheetFile.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <memory>

SheetExport::SheetExport(PlatformOptions options, MessagePath &messages,
                         std::function<bool()> allowed, QWidget *window)
    : QObject(window), m_options(std::move(options)), m_messages(messages),
      m_allowed(std::move(allowed)), m_window(window), m_action(new QAction(kCaption, window))
{
    m_action->setObjectName(QStringLiteral("acHoja"));
    // WindowShortcut limits the shortcut to when this window is active.
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &SheetExport::start);
}

SheetExport::~SheetExport()
{
    // The reads keep to the catalogue link's time limits: a bounded wait.
    if (m_worker) {
        // A QThread must not be destroyed while it runs, so the wait comes before the delete.
        m_worker->wait();
        delete m_worker;
    }
}

QString SheetExport::defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A till's user often has no documents folder; the box would otherwise
    // open wherever the program was started.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // The name carries today's date as yyyyMMdd.
    return QDir(folder).filePath(
        QStringLiteral("hoja-instalacion-%1.pdf")
            .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
}

void SheetExport::start()
{
    if (busy() || !m_allowed())
        return;
    const QString file = chooseFile();
    if (!file.isEmpty())
        writeTo(file);
}

QString SheetExport::chooseFile()
{
    // Qt's own box: it needs no window manager and keeps the till's keys.
    QFileDialog box(m_window, kCaption, defaultPath(), QStringLiteral("PDF (*.pdf)"));
    box.setObjectName(QStringLiteral("dlgHoja"));
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setDefaultSuffix(QStringLiteral("pdf"));
    // The question to replace a file goes through the message path below.
    box.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    // A refused replacement reopens the box; Cancel, or no file selected, ends with an empty path.
    while (box.exec() == QDialog::Accepted && !box.selectedFiles().isEmpty()) {
        QString file = box.selectedFiles().constFirst();
        // A name that isPdfName rejects gets .pdf appended, and it is checked for an existing file
        // only afterwards.
        if (!SheetFile::isPdfName(file))
            file += QStringLiteral(".pdf");
        if (!QFileInfo::exists(file) ||
            m_messages.ask(MessagePath::Choices::YesNo, kCaption,
                           QStringLiteral("%1 ya existe. ¿Sustituirlo por la hoja nueva?")
                               .arg(QDir::toNativeSeparators(file))) == MessagePath::Answer::Yes)
            return file;
    }
    return {};
}

void SheetExport::writeTo(const QString &file)
{
    if (busy())
        return;
    // The action stays off until the finished handler turns it back on.
    m_action->setEnabled(false);
    // Shared so that the worker writes the text and the finished handler, run after the thread
    // ends, reads it.
    auto failure = std::make_shared<QString>();
    const QFont font = m_window->font();
    // The lambda takes copies and not this, so the thread reads no member of the window.
    m_worker = QThread::create([options = m_options, file, font, failure] {
        *failure = SheetFile::writeFor(options, file, font);
    });
    // With this as context, the handler runs in this object's thread and not in the worker.
    connect(m_worker, &QThread::finished, this, [this, file, failure] {
        // deleteLater, because the thread object is still delivering finished when the handler
        // runs.
        m_worker->deleteLater();
        m_worker = nullptr;
        m_action->setEnabled(true);
        if (failure->isEmpty())
            m_messages.show(MessagePath::Icon::Information, kCaption,
                            QStringLiteral("La hoja de la instalación está en %1.")
                                .arg(QDir::toNativeSeparators(file)));
        else
            m_messages.show(MessagePath::Icon::Critical, kCaption, *failure);
        Q_EMIT finished();
    });
    m_worker->start();
}
