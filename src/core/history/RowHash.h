#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

class Connection;
struct sqlite3_value;

// The fingerprint of a table is the sum of a hash of each of its rows (the
// row's place and its values as stored, each with its kind), so that a
// change to a few rows updates it without reading the others, and a look at
// a table costs one pass that neither keeps a row nor writes it out. The
// hash is an SQL function of the connection, tpvconfig_huella(fila,
// value...), 32 bits so that the sum of any table fits.
namespace RowHash {

// Makes tpvconfig_huella() known to the connection; nothing on engines other
// than SQLite, where the history is not kept.
void install(Connection &connection);

// What tpvconfig_huella(row, values...) gives, without SQL.
quint32 of(qint64 row, sqlite3_value *const *values, int count);

// One block of rows (row >> StateBlock::bits): how many there are, and the
// sum of their hashes.
struct BlockSum
{
    qint64 block = 0;
    qint64 rows = 0;
    qint64 sum = 0;
};
// What the aggregate tpvconfig_bloques(row, values...), installed with
// tpvconfig_huella(), gives for the rows it is given: their hashes summed
// block by block, in one value. A look at a table so returns one row, not
// one a row.
std::vector<BlockSum> blockSums(QByteArrayView sums);

} // namespace RowHash
