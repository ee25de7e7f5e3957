#pragma once

#include <QHash>
#include <QString>

class HistoryReader;
class QTextStream;
struct ChangeSetEntry;
struct HistoryFilter;
struct RecordChange;

// Prints change sets one after another, a line for each field changed,
// each line put together at once: a history is tens of thousands of them.
// What repeats from one change set to the next (who made it, from where,
// which record) is put into words once.
class ChangeSetPrinter
{
public:
    explicit ChangeSetPrinter(QTextStream &out) : m_out(out) {}

    void print(const ChangeSetEntry &entry);

    // Prints what the reader finds for the filter as it reads it; whether
    // it found any change set. Throws DbError as the reader does, after
    // the lines of what was read before.
    static bool printRead(HistoryReader &reader, const HistoryFilter &filter, QTextStream &out);

private:
    QString who(const ChangeSetEntry &entry);
    QString origin(const QString &origin);
    QString recordName(const RecordChange &change);
    void say(const QString &line);

    QTextStream &m_out;
    QString m_user;
    QString m_machine;
    QString m_who;
    QString m_origin;
    QString m_shownOrigin;
    QHash<std::pair<QString, QString>, QString> m_records;
};
