#pragma once

#include <QString>

class Connection;

// The Cashconnect table: the site's cash-link exchange folder, kept in its
// first row. Every call throws DbError when the database refuses it.
class CashLinkStore
{
public:
    // What the column holds, in characters.
    static constexpr int kPathLength = 100;
    // Shown when the table has no row at all.
    static inline const QString kDefaultPath = QStringLiteral("C:\\TALPIRON\\TPV\\RUTACASH\\");

    explicit CashLinkStore(Connection &main);

    // The path of the first row (an empty text for an empty value), or the
    // default path when the table is empty.
    QString load();
    // Stores the path in upper case in the first row, adding it to an empty
    // table. False, with nothing written, when the upper-cased path is longer
    // than the column.
    [[nodiscard]] bool store(const QString &path);

private:
    Connection &m_main;
};
