#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

// Counts the ticks of a 50 ms timer from its making: an event loop held up
// elsewhere (a driver call on the window's thread, say) misses them.
class LoopWatch
{
public:
    LoopWatch();

    qint64 elapsed() const { return m_clock.elapsed(); }
    // At least half the ticks the time allowed.
    bool keptRunning() const;
    QString describe() const;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_ticks = 0;
};
