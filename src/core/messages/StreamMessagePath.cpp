/*
 * Writes each message as one line in the local encoding on the stream and flushes it. It answers
 * every question itself.
 */
#include "messages/StreamMessagePath.h"

StreamMessagePath::StreamMessagePath(FILE *stream) : m_stream(stream) {}

void StreamMessagePath::present(Icon, const QString &title, const QString &text)
{
    const QByteArray line =
        (title + QStringLiteral(" | ") + text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), m_stream);
    // Flushed at once, so the line appears even if the program ends or blocks next.
    std::fflush(m_stream);
}

MessagePath::Answer StreamMessagePath::answer(Choices choices, const QString &title,
                                              const QString &text)
{
    present(Icon::Question, title, text);
    // No one to answer: nothing is done, and nothing goes on.
    return choices == Choices::YesNoCancel ? Answer::Cancel : Answer::No;
}
