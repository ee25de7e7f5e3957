/*
 * Runs catalogue requests on a CatalogueThread while keeping their time limits, replies and
 * cancellations on this object's own thread. post records a request in m_pending and queues its
 * work. The thread's requestStarted signal arms a timer, and whichever of requestEnded or that
 * timer comes first ends the request through reply, which removes the entry so done runs once. A
 * request that overruns, or is cancelled after the thread took it, makes abandonThread leave that
 * thread behind and move the queued requests to a fresh one. run is the blocking form, waiting on
 * the shared state instead of on signals.
 */
#include "catalogue/CatalogueLink.h"

#include "catalogue/CatalogueThread.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcLink, "tpv.catalogue.link", QtInfoMsg)

namespace {

// Counts the threads the destructor gave up on; any count above zero makes leave end the process
// at once.
QAtomicInt g_threadsLeftBehind;

// The driver's own time-outs, when it keeps them, speak first.
constexpr std::chrono::seconds kGrace{1};

} // namespace

CatalogueLink::CatalogueLink(PlatformOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
}

CatalogueLink::~CatalogueLink()
{
    // Closing the program must not wait out a stalled server.
    if (m_thread) {
        m_thread->stop();
        // Half a second for the request in hand to end; a thread still busy after that is
        // abandoned like a timed-out one.
        if (m_thread->wait(500))
            m_thread.reset();
        else
            abandonThread();
    }
    for (const QPointer<CatalogueThread> &left : m_leftBehind) {
        if (!left)
            continue;
        // A thread left behind earlier gets a tenth of a second more; if it ends in time, it is
        // deleted here rather than through its deleteLater.
        if (left->wait(100)) {
            delete left.data();
            continue;
        }
        // Never deleted: it may end after the event loop has.
        qCWarning(lcLink) << "a catalogue request is still waiting for the server at exit";
        g_threadsLeftBehind.ref();
    }
}

int CatalogueLink::leave(int code)
{
    if (g_threadsLeftBehind.loadRelaxed() == 0)
        return code;
    // _Exit skips static destructors and atexit handlers, so the standard streams are flushed by
    // hand first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

std::chrono::milliseconds CatalogueLink::limitOf(Kind kind) const
{
    const std::chrono::seconds login{m_options.loginTimeoutSeconds};
    const std::chrono::seconds query{m_options.queryTimeoutSeconds};
    // With loginTimeoutSeconds 15 and queryTimeoutSeconds 30, a Login gets 15 + 1 = 16 s and a
    // Read gets 15 + 30 + 1 = 46 s, because a Read may have to log in first.
    return kind == Kind::Login ? login + kGrace : login + query + kGrace;
}

DbError CatalogueLink::timeoutError(std::chrono::milliseconds limit)
{
    // Worded so the causes read it as the time-out it is.
    return DbError(DbCondition::Unreachable,
                   QStringLiteral("timeout: sin respuesta del servidor en %1 s")
                       .arg(double(limit.count()) / 1000.0));
}

CatalogueThread &CatalogueLink::thread()
{
    if (!m_thread) {
        m_thread = std::make_unique<CatalogueThread>(m_options);
        // Queued: the thread's signals are heard here, in order.
        connect(m_thread.get(), &CatalogueThread::requestStarted, this, &CatalogueLink::started);
        connect(m_thread.get(), &CatalogueThread::requestEnded, this, &CatalogueLink::ended);
        m_thread->start();
    }
    return *m_thread;
}

quint64 CatalogueLink::post(Kind kind, Work work, Done done, Wait wait)
{
    if (wait == Wait::User)
        giveWayToUser();
    // Ids start at 1 and only grow, which leaves 0 free to mean no request in m_running.
    const quint64 id = ++m_lastId;
    auto state = std::make_shared<RequestState>();
    m_pending.emplace(id, Pending{kind, std::move(done), state, wait});
    // Only the first waiting User request emits true; reply emits false when the count falls back
    // to 0.
    if (wait == Wait::User && m_userWaits++ == 0)
        Q_EMIT userWaitChanged(true);
    thread().push({id, std::move(work), std::move(state)});
    return id;
}

LinkReply CatalogueLink::run(Kind kind, Work work)
{
    const quint64 id = ++m_lastId;
    auto state = std::make_shared<RequestState>();
    thread().push({id, std::move(work), state});
    const std::chrono::milliseconds limit = limitOf(kind);
    // No timer or signal here: this thread blocks on the shared state. A time-out abandons the
    // link's thread, so the requests queued behind this one start on a fresh thread.
    if (!state->waitFor(limit)) {
        abandonThread();
        return LinkReply::failed(timeoutError(limit));
    }
    if (std::optional<DbError> error = state->error())
        return LinkReply::failed(std::move(*error));
    return {};
}

bool CatalogueLink::isOpenOn(const QString &connectionString) const
{
    return m_thread && m_thread->wasOpenOn(connectionString);
}

void CatalogueLink::started(quint64 id)
{
    // Only the current thread's signals count; one still arriving from an abandoned thread is
    // ignored.
    if (sender() != m_thread.get())
        return;
    m_running = id;
    const auto pending = m_pending.find(id);
    if (pending == m_pending.end())
        return;
    // The limit runs from the moment the thread begins the request, so time spent queued never
    // counts. A timer that fires after the request ended does nothing, because timedOut checks the
    // id first. Requests from run are not in m_pending and get no timer.
    QTimer::singleShot(limitOf(pending->second.kind), this, [this, id] { timedOut(id); });
}

void CatalogueLink::ended(quint64 id)
{
    if (sender() != m_thread.get())
        return;
    m_running = 0;
    const auto pending = m_pending.find(id);
    if (pending == m_pending.end())
        return;
    if (std::optional<DbError> error = pending->second.state->error())
        reply(id, LinkReply::failed(std::move(*error)));
    else
        reply(id, {});
}

void CatalogueLink::timedOut(quint64 id)
{
    // Ignores a timer whose request has ended, or one that belongs to a request of an abandoned
    // thread.
    if (id != m_running || !m_pending.contains(id))
        return;
    const std::chrono::milliseconds limit = limitOf(m_pending.at(id).kind);
    qCInfo(lcLink) << "catalogue request" << id << "gave no answer in" << limit.count() << "ms";
    abandonThread();
    reply(id, LinkReply::failed(timeoutError(limit)));
}

void CatalogueLink::cancel(quint64 id)
{
    if (!m_pending.contains(id))
        return;
    // A request still queued is just dropped; one already taken holds the thread, so the thread is
    // abandoned with it.
    if (!removeQueued(id))
        abandonThread();
    reply(id, LinkReply::cancelled());
}

bool CatalogueLink::removeQueued(quint64 id)
{
    // Out of the queue already: the thread has it, whether or not its
    // signal has come yet.
    return id != m_running && m_thread && m_thread->remove(id);
}

void CatalogueLink::giveWayToUser()
{
    std::vector<quint64> background;
    for (const auto &[id, pending] : m_pending) {
        if (pending.wait == Wait::Background)
            background.push_back(id);
    }
    bool begun = false;
    for (quint64 id : background)
        begun = !removeQueued(id) || begun;
    // The connection goes with the thread; the user's request logs in again
    // on a fresh one rather than wait for a server that may not answer.
    if (begun)
        abandonThread();
    for (quint64 id : background)
        reply(id, LinkReply::cancelled());
}

void CatalogueLink::cancelUserWait()
{
    std::vector<quint64> waited;
    for (const auto &[id, pending] : m_pending) {
        if (pending.wait == Wait::User)
            waited.push_back(id);
    }
    for (quint64 id : waited)
        cancel(id);
}

void CatalogueLink::abandonThread()
{
    if (!m_thread)
        return;
    // The queued requests are taken before stop, which would clear them. They are pushed at the
    // end onto a new thread, keeping their ids, order and shared state.
    std::deque<CatalogueRequest> queued = m_thread->takeQueued();
    m_thread->disconnect(this);
    m_thread->stop();
    CatalogueThread *left = m_thread.release();
    // A running thread deletes itself when its run ends. One that has already finished will not
    // emit finished again, so it is queued for deletion at once.
    connect(left, &QThread::finished, left, &QObject::deleteLater);
    if (left->isFinished())
        left->deleteLater();
    else
        m_leftBehind.emplace_back(left);
    // A QPointer turns null once its thread is deleted, and those entries are dropped here.
    std::erase_if(m_leftBehind, [](const QPointer<CatalogueThread> &old) { return !old; });
    m_running = 0;
    for (CatalogueRequest &request : queued)
        thread().push(std::move(request));
}

void CatalogueLink::reply(quint64 id, const LinkReply &reply)
{
    // The entry is removed before done runs. A second reply for the same id, from a late signal or
    // timer, finds nothing, and done may post or cancel without touching this entry.
    auto node = m_pending.extract(id);
    if (node.empty())
        return;
    Pending &pending = node.mapped();
    if (pending.wait == Wait::User && --m_userWaits == 0)
        Q_EMIT userWaitChanged(false);
    if (pending.done)
        pending.done(reply);
}
