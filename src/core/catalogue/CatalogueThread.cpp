/*
 * Runs queued catalogue work one request at a time on a thread of its own. It shares a
 * mutex-guarded queue, a stop flag and the last connection string with the link's thread. run
 * fills each request's RequestState before emitting requestEnded, so both a waiter on the state
 * and a listener to the signal see its error. The connection lives in run's frame and ends with
 * it.
 */
#include "catalogue/CatalogueThread.h"

#include "catalogue/CatalogueConnection.h"

void RequestState::finish(std::optional<DbError> error)
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_error = std::move(error);
    }
    m_ended.notify_all();
}

bool RequestState::waitFor(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The predicate covers spurious wake-ups and a finish that came before the wait began.
    return m_ended.wait_for(lock, limit, [this] { return m_finished; });
}

std::optional<DbError> RequestState::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

CatalogueThread::CatalogueThread(PlatformOptions options) : m_options(std::move(options))
{
    setObjectName(QStringLiteral("catalogue"));
}

CatalogueThread::~CatalogueThread()
{
    stop();
    wait();
}

void CatalogueThread::push(CatalogueRequest request)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_one();
}

std::deque<CatalogueRequest> CatalogueThread::takeQueued()
{
    std::lock_guard lock(m_mutex);
    // Empties the queue in one step under the lock, so no request is both taken and left.
    return std::exchange(m_queue, {});
}

bool CatalogueThread::remove(quint64 id)
{
    std::lock_guard lock(m_mutex);
    return std::erase_if(m_queue, [id](const CatalogueRequest &queued) { return queued.id == id; });
}

void CatalogueThread::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Requests not started yet are dropped here; the one in hand still runs to its end.
        m_queue.clear();
    }
    m_wake.notify_one();
}

bool CatalogueThread::wasOpenOn(const QString &connectionString) const
{
    std::lock_guard lock(m_mutex);
    return !m_openOn.isEmpty() && m_openOn == connectionString;
}

std::optional<CatalogueRequest> CatalogueThread::next()
{
    std::unique_lock lock(m_mutex);
    // Stopping wins over a waiting queue, so run's loop ends after the current request.
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    if (m_stopping)
        return std::nullopt;
    CatalogueRequest request = std::move(m_queue.front());
    m_queue.pop_front();
    return request;
}

void CatalogueThread::run()
{
    CatalogueConnection connection(m_options);
    while (std::optional<CatalogueRequest> request = next()) {
        Q_EMIT requestStarted(request->id);
        std::optional<DbError> failure;
        try {
            request->work(connection);
        } catch (const DbError &error) {
            failure = error;
        }
        {
            std::lock_guard lock(m_mutex);
            // Copied under the lock so wasOpenOn, asked from the link's thread, reads a whole
            // value.
            m_openOn = connection.openOn();
        }
        // The state is finished before requestEnded, because ended reads the error from it.
        request->state->finish(std::move(failure));
        Q_EMIT requestEnded(request->id);
    }
}
