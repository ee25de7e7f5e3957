#pragma once

#include "db/LastSeen.h"
#include "terminal/TerminalRecord.h"

#include <QList>
#include <QStringList>
#include <optional>

class Connection;

// pconfig, through the main connection. The table has no key: a terminal's
// row is the first one with its code, as the suite's other programs read it.
class TerminalStore
{
public:
    explicit TerminalStore(Connection &main);

    // Every column of the record, as find() reads them into stored.
    static const QStringList &columns();

    std::optional<TerminalRecord> find(const QString &terminal);
    // The row of every terminal (its first), in the order they were added.
    QList<TerminalRecord> firstRows();
    // Adds the terminal's row when there is none, then writes every column of
    // the record on it, all in one transaction. False, with nothing written,
    // when the terminal's row is not what the caller last saw.
    bool save(const TerminalRecord &record,
              const LastSeen<TerminalRecord> &seen = LastSeen<TerminalRecord>::anything());
    // Every row of the terminal; none is no error.
    void remove(const QString &terminal);
    // How many rows remove() would take.
    int rowCount(const QString &terminal);
    // The terminals whose row names that printer, in code order.
    QStringList terminalsWithPrinter(qint64 printerCode);

private:
    Connection &m_main;
};
