/*
 * Finds each DLE EOT pair that has a byte after it and answers with status[n-1] for that byte n,
 * counting from 1; for example, bytes 10 04 02 with status "AB" give "B", and an n out of range
 * gives nothing.
 */
#include "StatusAnswers.h"

namespace StatusAnswers {

QByteArray to(const QByteArray &bytes, const QByteArray &status)
{
    QByteArray answers;
    if (status.isEmpty())
        return answers;
    // The search resumes after the three-byte request; a pair at the very end, with no n after it,
    // ends the loop.
    for (qsizetype at = bytes.indexOf("\x10\x04"); at >= 0 && at + 2 < bytes.size();
         at = bytes.indexOf("\x10\x04", at + 3)) {
        const int n = bytes.at(at + 2);
        if (n >= 1 && n <= status.size())
            answers += status.at(n - 1);
    }
    return answers;
}

} // namespace StatusAnswers
