#pragma once

#include "db/DbError.h"
#include "db/PlatformOptions.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CatalogueConnection;
class CatalogueThread;
class RequestState;

// How a request to the catalogue ended.
struct LinkReply
{
    enum class Status { Done, Failed, Cancelled };
    Status status = Status::Done;
    // Failed: what failed, running out of time among it.
    std::optional<DbError> error;

    bool done() const { return status == Status::Done; }
    static LinkReply failed(DbError error) { return {Status::Failed, std::move(error)}; }
    static LinkReply cancelled() { return {Status::Cancelled, std::nullopt}; }
};

// Every conversation with the SQL catalogue goes through here, on a thread
// of its own: a server that stops answering holds that thread, never the
// window. Each request has a time limit kept on this side, whatever the
// driver honours. A request that runs out of time or is cancelled leaves its
// thread and connection behind to end on their own; the requests after it
// go on at once on a fresh thread, which logs in again.
class CatalogueLink : public QObject
{
    Q_OBJECT
public:
    // Runs on the link's thread. It may only use what it captured by value
    // or shares, never a widget.
    using Work = std::function<void(CatalogueConnection &)>;
    using Done = std::function<void(const LinkReply &)>;
    // Login: a login and nothing else. Read: a login if none is open, a few
    // small reads, and one more login should the server have dropped the
    // connection.
    enum class Kind { Login, Read };
    // User: the user waits for the answer; the window takes no input but
    // Escape, which cancels.
    enum class Wait { Background, User };

    explicit CatalogueLink(PlatformOptions options, QObject *parent = nullptr);
    ~CatalogueLink() override;

    // After the requests already posted, except that the user never waits
    // behind work of the link's own: a User request cancels the Background
    // ones, leaving one the thread has begun behind with its thread. done
    // runs on this object's thread, from its event loop, exactly once.
    quint64 post(Kind kind, Work work, Done done, Wait wait = Wait::Background);
    // For commands without a window: runs work and waits for it here.
    LinkReply run(Kind kind, Work work);

    void cancel(quint64 id);
    void cancelUserWait();
    bool userWaiting() const { return m_userWaits > 0; }
    bool idle() const { return m_pending.empty(); }
    // The link's connection is open on connectionString, as far as the last
    // request that ended knows; asked without waiting for any.
    bool isOpenOn(const QString &connectionString) const;

    std::chrono::milliseconds limitOf(Kind kind) const;
    // The process's exit code, handed back; but when a thread was left stuck
    // in the driver as its link went, the process ends here, its output
    // flushed, without running the libraries' teardown under that thread.
    static int leave(int code);

Q_SIGNALS:
    void userWaitChanged(bool waiting);

private:
    struct Pending
    {
        Kind kind;
        Done done;
        std::shared_ptr<RequestState> state;
        Wait wait;
    };

    CatalogueThread &thread();
    void started(quint64 id);
    void ended(quint64 id);
    void timedOut(quint64 id);
    void abandonThread();
    // False when the thread has taken id already.
    bool removeQueued(quint64 id);
    void giveWayToUser();
    void reply(quint64 id, const LinkReply &reply);
    static DbError timeoutError(std::chrono::milliseconds limit);

    PlatformOptions m_options;
    std::unique_ptr<CatalogueThread> m_thread;
    std::vector<QPointer<CatalogueThread>> m_leftBehind;
    std::map<quint64, Pending> m_pending;
    quint64 m_lastId = 0;
    // The request the link's thread is running, 0 for none.
    quint64 m_running = 0;
    int m_userWaits = 0;
};
