#pragma once

#include "db/StoredRow.h"

#include <QString>
#include <optional>

// One row of the printer table as the editor and the terminal panel see it.
struct PrinterRecord
{
    qint64 code = 0;
    QString description;
    // Position in the type list; nothing when the stored text is none of the
    // three types.
    std::optional<int> type;
    // prnDes and prnTipo exactly as stored: what tells a change by another
    // program, and a type none of the three stands for, to be kept.
    StoredRow stored;

    bool operator==(const PrinterRecord &) const = default;
};
