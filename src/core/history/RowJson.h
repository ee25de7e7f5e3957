#pragma once

#include "db/StoredRow.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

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
    // The name's text as taken here, which stays put while this lives;
    // nothing when no more names are taken.
    std::optional<QStringView> known(QStringView name);
    // Whether no two of the columns, known here, share a name in any case.
    bool distinct(std::span<const QStringView> columns);

private:
    qsizetype find(QStringView name);

    QStringList m_known;
    qsizetype m_next = 0;
    QList<const QChar *> m_distinct;
};

// Nothing when the text is no such object (a damaged entry).
std::optional<StoredRow> parse(QStringView json, Names *names = nullptr);

// The columns two objects, read side by side, hold different values in:
// the rows before and after with those columns alone. Nothing when they
// are not objects of the same names in the same order, and each must be
// read whole.
std::optional<std::pair<StoredRow, StoredRow>> differing(QStringView before, QStringView after,
                                                         Names *names);

// Whether two rows hold the same columns (by name, without regard to case
// or order) with the same values of the same kinds.
bool sameRow(const StoredRow &a, const StoredRow &b);

} // namespace RowJson
