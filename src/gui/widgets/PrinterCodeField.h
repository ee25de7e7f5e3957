#pragma once

#include "printers/PrinterRecord.h"

#include <QObject>
#include <optional>

class MessagePath;
class QLabel;
class QLineEdit;
class QWidget;
class Session;

// The printer a terminal prints on: its code, typed or chosen from the list
// with F1, and beside it the printer's description once the code is found.
// The code is checked against the printers on Enter or Tab; one that names
// none is refused in the field. The controls are children of host, laid out
// as on the terminal panel.
class PrinterCodeField : public QObject
{
    Q_OBJECT
public:
    PrinterCodeField(Session &session, MessagePath &messages, QWidget *host);

    QLineEdit *field() const { return m_code; }
    QLabel *descriptionLabel() const { return m_description; }
    QString text() const;
    // A stored code is shown whole, even when longer than can be typed.
    void setCode(const QString &code);
    void showDescription(const QString &description);
    void clear();
    // The printer the typed code names; nothing when it names none. Throws DbError.
    std::optional<PrinterRecord> find(const QString &typed) const;
    // "Código de impresora no válido"; the field takes the focus, emptied
    // unless keepText.
    void refuse(bool keepText);

Q_SIGNALS:
    // The code was checked and names a printer, whose description shows.
    void confirmed();

private:
    void confirm();

    Session &m_session;
    MessagePath &m_messages;
    QLineEdit *m_code;
    QLabel *m_description;
};
