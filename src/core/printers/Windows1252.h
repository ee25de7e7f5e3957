#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The suite's text files are in the Windows Western code page. Qt's built-in
// converters only cover UTF and Latin-1, so we carry our own table.
class Windows1252
{
public:
    // Never fails: the five bytes the code page leaves undefined (0x81, 0x8D,
    // 0x8F, 0x90, 0x9D) become the C1 control of the same number, so a file
    // with stray bytes still reads and encodes back to the same bytes; what
    // is to be stored refuses them as the control characters they are.
    static QString decode(QByteArrayView bytes);
    // The same, straight to UTF-8: what the databases store, so a long list
    // is converted once and never again.
    static QByteArray toUtf8(QByteArrayView bytes);

    // Only for building test and benchmark files: characters the code page
    // cannot hold become '?'.
    static QByteArray encode(QStringView text);
};
