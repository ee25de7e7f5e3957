#pragma once

#include "settings/ConnectionSettingsStore.h"
#include "settings/MainConnection.h"

#include <QGroupBox>

class DbError;
class MessagePath;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// The engine type, SQL server and catalogue: shown as start-up read them,
// tested, and stored in con when confirmed.
class ConnectionPanel : public QGroupBox
{
    Q_OBJECT
public:
    ConnectionPanel(Session &session, MessagePath &messages, QWidget *parent);

    // cargar_cmbConn
    void loadEngineTypes();
    // What start-up read from con.
    void showStored(const StoredConnection &stored);
    // cargar_cmbServidorsSQL: the servers the start-up search found; one
    // empty name when none (the search has told the user already).
    void showFoundServers(const QStringList &servers);
    // The window's "Siguiente >>" confirms this panel.
    void attachConfirmButton(QPushButton *button);

    // seleccionar_conn: the fields the chosen engine needs.
    void chooseEngine();
    // Where the keyboard starts once the access panel is gone.
    void focusFirstField();

Q_SIGNALS:
    // The settings were stored: the window may unlock its navigation.
    void confirmed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseServer(int index);
    void announceConnecting();
    void testConnection();
    void confirm();
    void confirmTested(int position, MainConnection::TestResult result);
    // Asks before Access empties the names con holds; true to go on.
    bool accessAgreed();
    void accept();
    bool storeSettings();
    void tellNotStored(const DbError &error);

    Session &m_session;
    MessagePath &m_messages;
    // Kept: its tests answer after the call that started them has returned.
    MainConnection m_connection;
    QComboBox *m_cmbConn;
    QLineEdit *m_txtServSQL;
    QPushButton *m_cmdListarServSQL;
    QComboBox *m_cmbServidorsSQL;
    QLineEdit *m_txtCatalogo;
    QPushButton *m_cmdprobarCon;
    QLabel *m_lbConeccion;
    QPushButton *m_confirmButton = nullptr;
};
