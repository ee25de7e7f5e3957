#pragma once

#include "terminal/TerminalRecord.h"

#include <optional>

class Connection;

// pconfig, through the main connection. The table has no key: a terminal's
// row is the first one with its code, as the suite's other programs read it.
class TerminalStore
{
public:
    explicit TerminalStore(Connection &main);

    std::optional<TerminalRecord> find(const QString &terminal);
    // Adds the terminal's row when there is none, then writes every column of
    // the record on it, all in one transaction.
    void save(const TerminalRecord &record);
    // Every row of the terminal; none is no error.
    void remove(const QString &terminal);

private:
    Connection &m_main;
};
