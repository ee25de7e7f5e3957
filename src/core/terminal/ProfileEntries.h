#pragma once

#include <QString>

// The entries of the sending-profile list: the profile number padded with
// blanks to three characters, then the description. The list carries each
// entry's number beside it: a description may itself begin with digits
// ("2ª planta"), so the text is never read back.
class ProfileEntries
{
public:
    static QString none(); // "0   Ninguno"
    static QString of(qint64 profile, const QString &description);
    // A stored profile that the suite no longer lists: shown so that a save
    // keeps it instead of silently taking another one.
    static QString unknown(qint64 profile);
};
