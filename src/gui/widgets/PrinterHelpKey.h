#pragma once

#include "gui/PrinterHelpWindow.h"

#include <QString>
#include <functional>

class MessagePath;
class QLineEdit;
class Session;

// F1 in a printer field, wherever one is: the list of every printer opens,
// filtered on the field's mode. A printer chosen goes to chosen with its
// code; otherwise a code field empties (a description typed is kept) and the
// field keeps the focus.
namespace PrinterHelpKey {

void attach(QLineEdit *field, Session &session, MessagePath &messages, PrinterHelpWindow::Mode mode,
            std::function<void(const QString &code)> chosen);

} // namespace PrinterHelpKey
