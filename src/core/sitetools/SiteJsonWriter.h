#pragma once

#include "db/PreparedStatement.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

// Writes a site file as it goes, table by table and value by value, in the
// exact layout files already written have: Qt's indented JSON with its keys
// in name order and its escapes. Holds no more than a block of output.
class SiteJsonWriter
{
public:
    explicit SiteJsonWriter(QIODevice &device);

    void beginTable(const QString &name, const QStringList &columns);
    void beginRow();
    // Text in a QUtf8StringView must be valid UTF-8: it is written as it is.
    void value(const PreparedStatement::Stored &value);
    void endTable();
    // Writes what is left; false when any write failed, with the system's
    // reason in error().
    bool finish();

    // Whether a write failed: what follows is not written.
    bool failed() const { return m_failed; }
    // The errno of the first write that failed; 0 when none did or the
    // system gave no reason.
    int error() const { return m_error; }

private:
    void valueStart();
    void real(double value);
    void drainIfFull();
    bool drain();

    QIODevice &m_device;
    QByteArray m_block;
    QString m_tableName;
    bool m_firstTable = true;
    bool m_firstRow = true;
    bool m_firstValue = true;
    bool m_failed = false;
    int m_error = 0;
};
