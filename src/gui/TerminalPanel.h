#pragma once

#include "gui/TerminalCatalogueReads.h"
#include "gui/WorkPanel.h"
#include "terminal/RegisteredTerminal.h"
#include "terminal/TerminalRecord.h"

#include <QHash>
#include <functional>
#include <optional>

class LinkOptions;
class MessagePath;
class PortDrawerFields;
class PrinterCodeField;
class PrinterTryButtons;
class ProfileList;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;
class ShownOption;
class TicketOptions;

// frameConfig: one terminal's settings (pconfig), checked against the
// terminals the suite has registered and filled in from top to bottom with
// Enter: terminal, printer, port, drawer kind, drawer port, save.
class TerminalPanel : public WorkPanel
{
    Q_OBJECT
public:
    TerminalPanel(Session &session, MessagePath &messages, QWidget *parent);

    // The opening by "Configuración Terminales": the profile list is read
    // again, then the panel is emptied.
    void reset() override;
    QWidget *firstField() const override;
    // "Probar impresora", "Abrir cajón" and "Copiar a otros TPV…".
    QList<QWidget *> stopsAfterCommands() const override;
    bool takesSave() const override { return true; }
    bool takesDelete() const override { return true; }
    bool save() override;
    void remove() override;

    // cargar_cmbIdioma: filled once at start-up and never emptied: the
    // language last loaded or chosen stays for the next terminal.
    void loadLanguages();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A click in the terminal code.
    void startNewCode() override { clearFields(); }
    QWidget *fieldAfterKey() const override;
    QString historyTable() const override { return QStringLiteral("pconfig"); }
    // Enter or Tab in the terminal code.
    void lookUp() override;

private:
    void buildFields();
    void connectFields();
    // limpiar_config
    void clearFields();

    void showRecord(const TerminalRecord &record);

    // Sends the focus to the language list when nothing is chosen there.
    bool chooseLanguageFirst();
    void focusSave();

    bool refuseMissing();
    std::optional<TerminalRecord> recordToSave();
    // The code on screen is still registered; the user is told when not.
    bool stillRegistered(const QString &code);
    // The profiles and the registered terminals, shown once both are in;
    // then runs after. A failure is told with failure as its first line.
    void readCatalogue(const QString &failure, std::function<void()> then);
    // The terminal behind a checked code, its registration known.
    void showTerminal(const QString &code);
    // "Copiar a otros TPV…": the stored settings of the terminal on screen,
    // once its edits are settled.
    void copyToOthers();

    Session &m_session;
    TerminalCatalogueReads m_reads;
    QLineEdit *m_txtCodTPV;
    QLabel *m_lbNomTPV;
    PrinterCodeField *m_printer;
    PortDrawerFields *m_port;
    TicketOptions *m_options;
    QComboBox *m_cmbIdioma;
    ProfileList *m_comboPerfil;
    ShownOption *m_option1;
    LinkOptions *m_links;
    PrinterTryButtons *m_tries;
    QPushButton *m_cmdCopiarTPV;
    // The terminal's row as loaded; nothing for a new one or when nothing is.
    std::optional<TerminalRecord> m_loaded;
    std::optional<QHash<QString, RegisteredTerminal>> m_registered;
};
