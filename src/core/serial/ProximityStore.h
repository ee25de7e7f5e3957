#pragma once

#include "serial/SerialCodec.h"

#include <optional>

class Connection;

// The proximidad table: the one serial line of the site's proximity-card
// reader, kept in its first row. Every call throws DbError when the database
// refuses it.
class ProximityStore
{
public:
    explicit ProximityStore(Connection &main);

    // The line of the first row; nothing when the table is empty.
    std::optional<SerialLine> load();
    // Overwrites the first row, or adds it to an empty table. line must be
    // complete.
    void save(const SerialLine &line);
    // Removes every row.
    void removeAll();

private:
    Connection &m_main;
    const SerialCodec m_codec{SerialTable::Proximity};
};
