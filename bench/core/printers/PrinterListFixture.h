#pragma once

#include <QByteArray>

// A p.inf-like file of any size, for measuring the list parser.
class PrinterListFixture
{
public:
    // lineCount CR LF lines in Windows-1252, with accented text and a blank
    // line now and then, as real lists have. When rejectEvery is above zero,
    // every rejectEvery-th line lacks its separators. Always the same bytes
    // for the same arguments, so runs compare.
    static QByteArray build(int lineCount, int rejectEvery = 0);
};
