/*
 * Binds F1 on a printer field to the printer list, opened over the field's window. The handler
 * keeps session and messages by reference, so both must outlive the field. A chosen code goes to
 * chosen; a cancelled list empties the field in Code mode, and in other modes the text is kept.
 */
#include "gui/widgets/PrinterHelpKey.h"

#include "gui/KeyboardPolicy.h"

#include <QLineEdit>

namespace PrinterHelpKey {

void attach(QLineEdit *field, Session &session, MessagePath &messages, PrinterHelpWindow::Mode mode,
            std::function<void(const QString &code)> chosen)
{
    KeyboardPolicy::onHelpKey(
        field, [field, &session, &messages, mode, chosen = std::move(chosen)] {
            const std::optional<QString> code =
                PrinterHelpWindow::choosePrinter(session, messages, mode, field->window());
            if (code) {
                chosen(*code);
                return;
            }
            if (mode == PrinterHelpWindow::Mode::Code)
                field->clear();
            field->setFocus();
        });
}

} // namespace PrinterHelpKey
