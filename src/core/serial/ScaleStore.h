#pragma once

#include "db/LastSeen.h"
#include "serial/SerialCodec.h"

#include <optional>

class Connection;

// The bascula table: one serial line per scale code. A code may have been
// stored more than once by other programs; only its first row counts.
// Every call throws DbError when the database refuses it.
class ScaleStore
{
public:
    explicit ScaleStore(Connection &main);

    // The five settings of the code's first row as stored; nothing when the
    // code has no row.
    std::optional<StoredRow> find(qint16 code);
    // Adds a row for a new code, or overwrites the five settings of its
    // first row with values (SerialCodec's columns). False, with nothing
    // written, when the code's first row is not what the caller last saw.
    bool save(qint16 code, const StoredRow &values,
              const LastSeen<StoredRow> &seen = LastSeen<StoredRow>::anything());
    // Removes every row of the code.
    void remove(qint16 code);
    // How many rows remove() would take.
    int rowCount(qint16 code);

private:
    Connection &m_main;
    const SerialCodec m_codec{SerialTable::Scale};
};
