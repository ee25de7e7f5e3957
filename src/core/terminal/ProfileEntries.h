#pragma once

#include <QString>
#include <optional>

// The entries of the sending-profile list: the profile number padded with
// blanks to three characters, then the description. An entry is read back
// by its leading number, so a number of four digits or more (laid out as the
// number and one blank) reads back whole.
class ProfileEntries
{
public:
    static QString none(); // "0   Ninguno"
    static QString of(qint64 profile, const QString &description);
    // A stored profile that the suite no longer lists: shown so that a save
    // keeps it instead of silently taking another one.
    static QString unknown(qint64 profile);
    static std::optional<qint64> profileOf(const QString &entry);
};
