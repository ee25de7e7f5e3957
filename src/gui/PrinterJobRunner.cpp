/*
 * Runs one PrinterJob on a worker thread while a window-modal busy dialog shows, and spins a local
 * event loop until the job reports it has finished. The dialog's cancel signal is wired to
 * PrinterJob::cancel, and a Cancelled result is dropped so the caller receives nothing. Before
 * returning, the thread is quit and joined, and the job is deleted through deleteLater when the
 * thread finishes.
 */
#include "gui/PrinterJobRunner.h"

#include "gui/KeyboardPolicy.h"
#include "messages/MessagePath.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

namespace PrinterJobRunner {

std::optional<PrinterJobResult> runWaiting(const PrinterJob::Request &request,
                                           const PlatformOptions &options, QWidget *opener)
{
    // A device that never takes the bytes, or a host that never answers,
    // holds that thread until its time limit; never the window.
    QThread thread;
    auto *job = new PrinterJob(request, options);
    job->moveToThread(&thread);
    // When the thread finishes, deleteLater disposes of the job, which has no parent.
    QObject::connect(&thread, &QThread::finished, job, &QObject::deleteLater);

    QProgressDialog waiting(opener->window());
    waiting.setObjectName(QStringLiteral("printerJobProgress"));
    waiting.setWindowTitle(MessagePath::defaultTitle());
    waiting.setLabelText(QStringLiteral("%1: enviando a %2...\n(Esc: cancelar)")
                             .arg(request.action, request.destination.describe()));
    waiting.setCancelButtonText(QStringLiteral("Cancelar"));
    // A range of 0 to 0 shows a busy bar rather than progress.
    waiting.setRange(0, 0);
    // Auto close and auto reset are both off, so the dialog stays up until the loop ends and it is
    // hidden explicitly.
    waiting.setAutoClose(false);
    waiting.setAutoReset(false);
    waiting.setMinimumDuration(0);
    waiting.setWindowModality(Qt::WindowModal);

    std::optional<PrinterJobResult> result;
    QEventLoop loop;
    QObject::connect(job, &PrinterJob::finished, &loop, [&](const PrinterJobResult &done) {
        if (done.outcome != PrinterJobResult::Outcome::Cancelled)
            result = done;
        loop.quit();
    });
    QObject::connect(&waiting, &QProgressDialog::canceled, job, &PrinterJob::cancel);
    thread.start();
    // The call is queued so that start runs on the worker thread, not on this one.
    QMetaObject::invokeMethod(job, &PrinterJob::start, Qt::QueuedConnection);
    waiting.show();
    // Only the finished handler quits this loop. A cancel only asks the job to stop, and the
    // function waits for the job to report back.
    loop.exec();
    waiting.hide();
    thread.quit();
    thread.wait();
    KeyboardPolicy::reactivate(opener);
    return result;
}

} // namespace PrinterJobRunner
