#pragma once

#include "db/StoredRow.h"

#include <QString>
#include <QStringList>
#include <optional>

// A whole row as the history keeps it: one JSON object, column name to
// value exactly as stored, in the table's column order. Qt's own JSON
// reader would sort the columns and read 9600.0 as the integer 9600; here
// an integer stays a qint64, a number with a point or an exponent a double
// and a string a QString, so that 9600, 9600.0 and '9600' stay apart.
namespace RowJson {

// The row as such an object: a real always with a point or an exponent
// (an infinity as 9e999, as SQLite writes it), a blob as {"blob": "hex"}.
QString write(const StoredRow &row);

// Column names read before, handed to the rows read after them: the rows
// of a page hold the same few names thousands of times, and share them.
class Names
{
public:
    QString take(QStringView name);

private:
    QStringList m_known;
};

// Nothing when the text is no such object (a damaged entry).
std::optional<StoredRow> parse(QStringView json, Names *names = nullptr);

// Whether two rows hold the same columns (by name, without regard to case
// or order) with the same values of the same kinds.
bool sameRow(const StoredRow &a, const StoredRow &b);

} // namespace RowJson
