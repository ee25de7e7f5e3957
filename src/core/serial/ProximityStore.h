#pragma once

#include "db/LastSeen.h"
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

    // The five settings of the first row as stored; nothing when the table
    // is empty.
    std::optional<StoredRow> load();
    // Overwrites the five settings of the first row with values (SerialCodec's
    // columns), or adds it to an empty table. False, with nothing written,
    // when the first row is not what the caller last saw.
    bool save(const StoredRow &values,
              const LastSeen<StoredRow> &seen = LastSeen<StoredRow>::anything());
    // Removes every row.
    void removeAll();
    // How many rows removeAll() would take.
    int rowCount();

private:
    Connection &m_main;
    const SerialCodec m_codec{SerialTable::Proximity};
};
