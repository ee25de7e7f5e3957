#pragma once

#include "gui/PrinterHelpWindow.h"
#include "gui/WorkPanel.h"

#include <optional>

class DbError;
class MessagePath;
class QComboBox;
class QLineEdit;
class QPushButton;
class Session;

// frameImpresora: one printer at a time. A code and Enter load a printer or
// start a new one; the window's Save and Delete write it through the store.
class PrinterPanel : public WorkPanel
{
    Q_OBJECT
public:
    // cmdGuardar and cmdEliminar are the window's shared buttons: the panel
    // enables them as the user gets on, and Enter in the type list presses
    // the first.
    PrinterPanel(Session &session, MessagePath &messages, QPushButton *cmdGuardar,
                 QPushButton *cmdEliminar, QWidget *parent);

    // limpiar_impresora
    void reset() override;
    // Cargar_cmbTipo: the three types, the first selected.
    void cargarCmbTipo();
    QWidget *firstField() const override;

    bool takesSave() const override { return true; }
    bool takesDelete() const override { return true; }
    void save() override;
    void remove() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookup();
    void help(PrinterHelpWindow::Mode mode, QLineEdit *field);
    void confirmDescription();
    std::optional<qint32> typedCode();
    void refuseCode();
    void missingData(QWidget *focus);
    void reportFailure(const QString &doing, const QString &text, const DbError &error);
    void startOver();

    Session &m_session;
    MessagePath &m_messages;
    QPushButton *m_cmdGuardar;
    QPushButton *m_cmdEliminar;
    QLineEdit *m_txtCod;
    QLineEdit *m_txtDes;
    QComboBox *m_cmbTipo;
};
