/*
 * Counts timer ticks against wall time to tell whether the event loop kept serving timers.
 */
#include "LoopWatch.h"

namespace {
constexpr int kTickMs = 50;
}

LoopWatch::LoopWatch()
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { ++m_ticks; });
    m_timer.start(kTickMs);
    m_clock.start();
}

bool LoopWatch::keptRunning() const
{
    // Integer division rounds down: after 1000 ms, 20 ticks were possible and 10 are needed.
    return m_ticks >= elapsed() / kTickMs / 2;
}

QString LoopWatch::describe() const
{
    return QStringLiteral("%1 ticks in %2 ms").arg(m_ticks).arg(elapsed());
}
