#pragma once

#include "db/DbError.h"
#include "db/PlatformOptions.h"

#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CatalogueConnection;

// How one request ended, shared by the thread that runs it and the one that
// waits for it.
class RequestState
{
public:
    void finish(std::optional<DbError> error);
    // False when the time ran out first.
    bool waitFor(std::chrono::milliseconds limit);
    std::optional<DbError> error() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_finished = false;
    std::optional<DbError> m_error;
};

struct CatalogueRequest
{
    quint64 id = 0;
    std::function<void(CatalogueConnection &)> work;
    std::shared_ptr<RequestState> state;
};

// One thread and the one catalogue connection made on it: Qt's SQL
// connections may only be used from the thread that opened them. Requests
// run one after another; the connection ends with the thread.
class CatalogueThread : public QThread
{
    Q_OBJECT
public:
    explicit CatalogueThread(PlatformOptions options);
    ~CatalogueThread() override;

    void push(CatalogueRequest request);
    // The requests not started yet, taken out of the queue.
    std::deque<CatalogueRequest> takeQueued();
    bool remove(quint64 id);
    // Ends after the request in hand, if any; the queue is dropped.
    void stop();
    // Whether the connection was open on connectionString when the last
    // request ended, asked without waiting for the one in hand.
    bool wasOpenOn(const QString &connectionString) const;

Q_SIGNALS:
    void requestStarted(quint64 id);
    void requestEnded(quint64 id);

protected:
    void run() override;

private:
    std::optional<CatalogueRequest> next();

    const PlatformOptions m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<CatalogueRequest> m_queue;
    bool m_stopping = false;
    // Empty when no connection was open.
    QString m_openOn;
};
