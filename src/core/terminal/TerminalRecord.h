#pragma once

#include "db/StoredRow.h"

#include <QString>
#include <optional>

// One row of pconfig. Lists are held by their position; a Null or a stored
// value outside its list is held as nothing, and stored says which it was.
struct TerminalRecord
{
    QString terminal;                  // pconfTpv
    std::optional<qint64> printerCode; // pconfCod
    QString portName;                  // pconfPuerto
    std::optional<int> drawerKind;     // pconfCajon
    // pconfCajPuerto; meaningful, and written, only with a drawer on a serial port.
    std::optional<int> drawerPort;
    bool logo = false;            // pconflogo
    bool alwaysPrint = false;     // pconfsiempre
    bool alwaysSend = false;      // enviarsp
    bool suppressCharges = false; // Suprcargos
    bool groupCharges = false;    // agruparcargos
    std::optional<int> language;  // pconfidioma
    qint64 profile = 0;           // idperfil; 0 is none
    bool proximity = false;       // proximidad
    bool cashLink = false;        // Cashconnect
    QString cashPath;             // Cashruta, as stored
    // The row as read, every column exactly as stored: what tells a change
    // by another program. A list left as nothing in a record to save is
    // written from here, as it was: a value the panel could not show and
    // the user left alone.
    StoredRow stored;

    // The columns of the three lists, where stored holds their values.
    static inline const QString kDrawerKindColumn = QStringLiteral("pconfCajon");
    static inline const QString kDrawerPortColumn = QStringLiteral("pconfCajPuerto");
    static inline const QString kLanguageColumn = QStringLiteral("pconfidioma");

    static constexpr int kSerialPortDrawer = 2;
    bool drawerOnSerialPort() const { return drawerKind.value_or(0) >= kSerialPortDrawer; }

    bool operator==(const TerminalRecord &) const = default;
};
