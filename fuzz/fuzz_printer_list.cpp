// The compatible-printer list as any file could hold it: the parser must
// never fail, every row must point into the list it came with, and the code
// page must read and write back every byte unchanged.
#include "printers/PrinterListParser.h"
#include "printers/Windows1252.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool inside(const QByteArray &text, QUtf8StringView view)
{
    const char *begin = text.constData();
    return view.data() >= begin && view.data() + view.size() <= begin + text.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString decoded = Windows1252::decode(content);
    if (Windows1252::encode(decoded) != content || Windows1252::toUtf8(content) != decoded.toUtf8())
        std::abort();

    const PrinterList list = PrinterListParser::parse(content);
    const qsizetype lines = content.count('\n') + content.count('\r') + 1;
    if (qsizetype(list.rows.size() + list.rejected.size()) > lines)
        std::abort();
    for (const PrinterRow &row : list.rows) {
        if (!inside(list.text, row.description) || !inside(list.text, row.type) ||
            row.type.toString().size() != 1)
            std::abort();
    }
    for (const RejectedLine &line : list.rejected) {
        if (line.lineNumber < 1 || line.lineNumber > lines || line.reason.isEmpty())
            std::abort();
    }
    return 0;
}
