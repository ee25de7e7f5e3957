#pragma once

#include <QString>
#include <optional>

// What a terminal prints on and how its drawer opens: the terminal panel's
// fields as on the screen, or a terminal's stored row with its printer.
struct PrinterSetup
{
    QString terminal;
    QString terminalName; // may be unknown
    qint64 printerCode = 0;
    QString printerDescription;
    // Positions in their lists; nothing for none or an unknown value.
    std::optional<int> printerType;
    QString portName;
    std::optional<int> drawerKind;
    std::optional<int> drawerPort; // 0 is COM 1
    std::optional<int> language;
    bool logo = false;
};
