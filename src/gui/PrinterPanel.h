#pragma once

#include "gui/WorkPanel.h"
#include "printers/PrinterRecord.h"

#include <optional>

class MessagePath;
class QComboBox;
class QLineEdit;
class Session;

// frameImpresora: one printer at a time. A code and Enter load a printer or
// start a new one; the window's Save and Delete write it through the store.
class PrinterPanel : public WorkPanel
{
    Q_OBJECT
public:
    PrinterPanel(Session &session, MessagePath &messages, QWidget *parent);

    // limpiar_impresora
    void reset() override;
    // Cargar_cmbTipo: the three types, the first selected.
    void cargarCmbTipo();
    QWidget *firstField() const override;

    bool takesSave() const override { return true; }
    bool takesDelete() const override { return true; }
    bool save() override;
    void remove() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void startNewCode() override { reset(); }
    QWidget *fieldAfterKey() const override;
    QString historyTable() const override { return QStringLiteral("printer"); }
    void lookUp() override;

private:
    void confirmDescription();
    std::optional<qint32> typedCode();
    void refuseCode(bool outOfRange = false);
    void missingData(QWidget *focus);
    void enableDelete(bool enabled);
    void startOver();
    // Asked before deleting a stored printer (true, unasked, when there is
    // none); names it and the terminals that use it. Throws DbError.
    bool confirmPrinterDelete(qint32 code);
    // The description of the printer stored under code. Throws DbError.
    QString storedDescription(qint32 code);

    Session &m_session;
    QLineEdit *m_txtCod;
    QLineEdit *m_txtDes;
    QComboBox *m_cmbTipo;
    // The printer as loaded; nothing for a new code or when nothing is loaded.
    std::optional<PrinterRecord> m_loaded;
};
