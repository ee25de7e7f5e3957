#pragma once

#include "db/LastSeen.h"

#include <QString>
#include <optional>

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

    // The path of the first row (an empty text for an empty value); nothing
    // when the table is empty.
    std::optional<QString> stored();
    // What the panel shows: the stored path, or the default path when the
    // table is empty.
    QString load();
    // Whether the path, upper-cased as it is stored, fits the column.
    static bool fits(const QString &path);
    // Stores the path in upper case in the first row, adding it to an empty
    // table. False, with nothing written, when it does not fit, or when the
    // first row is not what the caller last saw.
    [[nodiscard]] bool store(const QString &path,
                             const LastSeen<QString> &seen = LastSeen<QString>::anything());

private:
    Connection &m_main;
};
