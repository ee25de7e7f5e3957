#pragma once

#include <QString>
#include <QTemporaryDir>

// A SQL stand-in of the test's own, which the test stops and starts again
// in the middle of a session; the shared one must stay up for the others.
// It serves the same catalogue as the shared one, and is stopped when it goes.
class PrivateStandIn
{
public:
    PrivateStandIn();
    ~PrivateStandIn();
    PrivateStandIn(const PrivateStandIn &) = delete;
    PrivateStandIn &operator=(const PrivateStandIn &) = delete;

    // Each start sets the catalogue up afresh: a stop removes the cluster.
    bool start();
    bool stop();

    QString server() const; // "127.0.0.1,PORT"

private:
    QString clusterDirectory() const;

    QTemporaryDir m_dir;
    QString m_port;
};
