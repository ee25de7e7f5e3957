/*
 * A settings group box where the installer picks a database engine type, a SQL server and a
 * catalogue, tests the connection and confirms it. loadEngineTypes fills the type list, and
 * showStored then shows what start-up read. A user choice in the list runs chooseEngine, which
 * enables the fields that position needs. The test button and the attached confirm button both
 * show "Conectando..." on the press; their clicks run m_connection's asynchronous test, whose
 * callback updates m_lbConeccion. A confirmed choice is stored through ConnectionSettingsStore,
 * and the panel hides and emits confirmed. A store error goes to tellNotStored.
 */
#include "gui/ConnectionPanel.h"

#include "db/DbError.h"
#include "gui/KeyboardPolicy.h"
#include "gui/Twips.h"
#include "messages/MessagePath.h"
#include "messages/SpanishList.h"
#include "settings/EngineType.h"
#include "settings/MainConnection.h"
#include "settings/Session.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

// Messages below info level are dropped unless the logging rules enable them; tellNotStored's
// warnings always pass.
Q_LOGGING_CATEGORY(lcConnectionPanel, "tpv.connection.panel", QtInfoMsg)

namespace {

// Every label shares the left edge 240, width 1500 and height 315, so only the top varies. The
// label is parented to the panel, which owns it; the constructor drops the returned pointer.
QLabel *fieldLabel(const QString &text, QWidget *parent, int top)
{
    auto *label = new QLabel(text, parent);
    Twips::place(label, 240, top, 1500, 315);
    return label;
}

} // namespace

// Every child widget is parented to this, so Qt deletes them with the panel; m_connection is built
// from the same session and message path the panel holds.
ConnectionPanel::ConnectionPanel(Session &session, MessagePath &messages, QWidget *parent)
    : QGroupBox(QStringLiteral(" Parámetros de Conexión Bases de Datos "), parent),
      m_session(session), m_messages(messages), m_connection(session, messages),
      m_cmbConn(new QComboBox(this)), m_txtServSQL(new QLineEdit(this)),
      m_cmdListarServSQL(new QPushButton(QStringLiteral("?"), this)),
      m_cmbServidorsSQL(new QComboBox(this)), m_txtCatalogo(new QLineEdit(this)),
      m_cmdprobarCon(new QPushButton(QStringLiteral(".."), this)),
      m_lbConeccion(new QLabel(QStringLiteral("conectando..."), this))
{
    setObjectName(QStringLiteral("frameConn"));

    fieldLabel(QStringLiteral("Tipo conexión"), this, 420);
    m_cmbConn->setObjectName(QStringLiteral("cmbConn"));
    Twips::place(m_cmbConn, 1800, 360, 2400, 345);

    fieldLabel(QStringLiteral("Servidor SQL"), this, 900);
    m_txtServSQL->setObjectName(QStringLiteral("txtServSQL"));
    Twips::place(m_txtServSQL, 1800, 840, 2400, 345);
    m_cmdListarServSQL->setObjectName(QStringLiteral("cmdListarServSQL"));
    m_cmdListarServSQL->setToolTip(
        QStringLiteral("Pulse aqui para obtener los servidores SQL disponibles en la red"));
    Twips::place(m_cmdListarServSQL, 4260, 840, 375, 345);
    m_cmbServidorsSQL->setObjectName(QStringLiteral("cmbServidorsSQL"));
    Twips::place(m_cmbServidorsSQL, 4700, 840, 2000, 345);

    fieldLabel(QStringLiteral("Catálogo"), this, 1380);
    m_txtCatalogo->setObjectName(QStringLiteral("txtCatalogo"));
    Twips::place(m_txtCatalogo, 1800, 1320, 2400, 345);
    m_cmdprobarCon->setObjectName(QStringLiteral("cmdprobarCon"));
    m_cmdprobarCon->setToolTip(QStringLiteral("Prueba de Conexión con Servidor."));
    // Off until the catalogue has text: the textChanged connection below is what turns it on.
    m_cmdprobarCon->setEnabled(false);
    Twips::place(m_cmdprobarCon, 4260, 1320, 375, 345);

    m_lbConeccion->setObjectName(QStringLiteral("lbConeccion"));
    // Stays hidden until announceConnecting shows it.
    m_lbConeccion->hide();
    Twips::place(m_lbConeccion, 1800, 1800, 3000, 285);

    // Enter and Tab in the type list do not apply the type (only a choice
    // does); they move on, or a keyboard-only installer would be stuck there.
    KeyboardPolicy::onEnterOrTab(m_cmbConn, [this] {
        if (m_txtServSQL->isEnabled())
            m_txtServSQL->setFocus();
        else if (m_confirmButton)
            m_confirmButton->setFocus();
    });
    // activated is emitted only on a user choice, not on setCurrentIndex, so showStored setting
    // the position does not run chooseEngine.
    connect(m_cmbConn, &QComboBox::activated, this, &ConnectionPanel::chooseEngine);
    // "?" only enables the server list; showFoundServers filled it at start-up and left it
    // disabled.
    connect(m_cmdListarServSQL, &QPushButton::clicked, this,
            [this] { m_cmbServidorsSQL->setEnabled(true); });
    // chooseServer copies the picked name into the server field.
    connect(m_cmbServidorsSQL, &QComboBox::activated, this, &ConnectionPanel::chooseServer);
    // Enter goes on to the catalogue; Tab goes through "?" and the server
    // list too, which a keyboard-only till could not reach otherwise.
    KeyboardPolicy::onEnter(m_txtServSQL, [this] { m_txtCatalogo->setFocus(); });
    KeyboardPolicy::onEnterOrTab(m_txtCatalogo, [this] {
        if (m_cmdprobarCon->isEnabled())
            m_cmdprobarCon->setFocus();
        else if (m_confirmButton)
            m_confirmButton->setFocus();
    });
    // textChanged also fires on setText, so chooseEngine emptying the catalogue for Access turns
    // the test button off, and showStored filling it turns it on.
    connect(m_txtCatalogo, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_cmdprobarCon->setEnabled(!text.isEmpty()); });
    // Announced on the press, by mouse, Space or Enter alike; a disabled
    // button is never pressed, so nothing announces a test then.
    connect(m_cmdprobarCon, &QPushButton::pressed, this, &ConnectionPanel::announceConnecting);
    // clicked follows pressed, so the label reads "Conectando..." before the test starts.
    connect(m_cmdprobarCon, &QPushButton::clicked, this, &ConnectionPanel::testConnection);
    // The catalogue is watched so a click there with no server is redirected; the test button is
    // watched for the upper-casing on press and for hiding the result when focus leaves.
    m_txtCatalogo->installEventFilter(this);
    m_cmdprobarCon->installEventFilter(this);
    // Any message first hides the status label, so a stale "Conectando..." or result does not stay
    // behind it.
    m_messages.setBeforeShowing([this] { m_lbConeccion->hide(); });
}

void ConnectionPanel::loadEngineTypes()
{
    // Position -1 leaves no type chosen until showStored or the user picks one.
    m_cmbConn->clear();
    m_cmbConn->addItems(EngineType::listEntries());
    m_cmbConn->setCurrentIndex(-1);
}

void ConnectionPanel::showStored(const StoredConnection &stored)
{
    // A negative position keeps the list as loadEngineTypes left it, with nothing chosen.
    if (stored.listPosition >= 0)
        m_cmbConn->setCurrentIndex(stored.listPosition);
    switch (stored.fields) {
    case StoredConnection::Fields::Untouched:
        break;
    case StoredConnection::Fields::Disabled:
        // The texts are kept; only the fields go off.
        for (QWidget *field :
             QList<QWidget *>{m_txtServSQL, m_cmdListarServSQL, m_cmbServidorsSQL, m_txtCatalogo})
            field->setEnabled(false);
        break;
    // The catalogue text set here enables the test button through textChanged when it is not
    // empty.
    case StoredConnection::Fields::Filled:
        m_txtServSQL->setEnabled(true);
        m_cmdListarServSQL->setEnabled(true);
        m_cmbServidorsSQL->setEnabled(true);
        m_txtServSQL->setText(stored.server);
        m_txtCatalogo->setEnabled(true);
        m_txtCatalogo->setText(stored.catalogue);
        break;
    }
}

void ConnectionPanel::showFoundServers(const QStringList &servers)
{
    m_cmbServidorsSQL->clear();
    // value(0) gives an empty string for an empty list, so both an empty list and the single empty
    // name leave the list empty.
    if (servers.value(0).isEmpty())
        return;
    m_cmbServidorsSQL->addItems(servers);
    m_cmbServidorsSQL->setCurrentIndex(-1);
    // Disabled until "?" is pressed.
    m_cmbServidorsSQL->setEnabled(false);
}

void ConnectionPanel::focusFirstField()
{
    m_cmbConn->setFocus();
}

// The filter upper-cases the names on a mouse press of the confirm button; pressed announces the
// connection, and clicked runs confirm.
void ConnectionPanel::attachConfirmButton(QPushButton *button)
{
    m_confirmButton = button;
    button->installEventFilter(this);
    // From the test button on to the confirm, not round to "Salir".
    setTabOrder(m_cmdprobarCon, button);
    connect(button, &QPushButton::pressed, this, &ConnectionPanel::announceConnecting);
    connect(button, &QPushButton::clicked, this, &ConnectionPanel::confirm);
}

// Position 0 needs no server: both fields go off and are emptied. Position 1 also shows "?" and
// the server list. Any other position, -1 included, enables both fields, fills them from the
// session's server and catalogue, and hides "?" and the list.
void ConnectionPanel::chooseEngine()
{
    const int position = m_cmbConn->currentIndex();
    const bool access = position == 0;
    m_txtServSQL->setEnabled(!access);
    // Going back to a server engine refills from the session, not from what was typed before.
    m_txtServSQL->setText(access ? QString() : m_session.sqlServer);
    m_cmdListarServSQL->setVisible(position == 1);
    m_cmdListarServSQL->setEnabled(position == 1);
    m_cmbServidorsSQL->setVisible(position == 1);
    m_cmbServidorsSQL->setEnabled(false);
    m_txtCatalogo->setEnabled(!access);
    m_txtCatalogo->setText(access ? QString() : m_session.sqlCatalogue);
    // The test button is turned off here as well, because textChanged does not fire when the
    // catalogue was already empty.
    if (access) {
        m_cmdprobarCon->setEnabled(false);
        m_lbConeccion->hide();
    }
}

void ConnectionPanel::chooseServer(int index)
{
    // Focus returns to the server field, so Enter there moves on to the catalogue.
    m_txtServSQL->setText(m_cmbServidorsSQL->itemText(index));
    m_txtServSQL->setFocus();
}

bool ConnectionPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the catalogue while the server is empty is consumed, and focus goes to the server
    // instead.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_txtCatalogo && m_txtServSQL->text().isEmpty()) {
            m_txtServSQL->setFocus(Qt::MouseFocusReason);
            return true;
        }
        // The suite upper-cases the two names on a mouse press only; what
        // the keyboard confirms is kept as typed.
        if ((watched == m_cmdprobarCon || watched == m_confirmButton) &&
            static_cast<QWidget *>(watched)->isEnabled()) {
            // The filter runs before the button handles the press, so pressed and the later
            // clicked both read the upper-cased names; "srv01" becomes "SRV01".
            m_txtServSQL->setText(m_txtServSQL->text().toUpper());
            m_txtCatalogo->setText(m_txtCatalogo->text().toUpper());
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_cmdprobarCon) {
        // Leaving the test button clears its result from view.
        m_lbConeccion->hide();
    }
    // All events, handled or not above, still reach the base class, except the consumed catalogue
    // click.
    return QGroupBox::eventFilter(watched, event);
}

void ConnectionPanel::announceConnecting()
{
    m_lbConeccion->setText(QStringLiteral("Conectando..."));
    m_lbConeccion->show();
}

void ConnectionPanel::testConnection()
{
    // The callback may run after this returns. Cancelled hides the label, Connected shows
    // "Conectado", and every other result shows "No conectado".
    m_connection.testConnection(m_txtServSQL->text(), m_txtCatalogo->text(),
                                MainConnection::Reuse::Never,
                                [this](MainConnection::TestResult result) {
                                    switch (result) {
                                    case MainConnection::TestResult::Cancelled:
                                        m_lbConeccion->hide();
                                        return;
                                    case MainConnection::TestResult::Connected:
                                        m_lbConeccion->setText(QStringLiteral("Conectado"));
                                        return;
                                    default:
                                        m_lbConeccion->setText(QStringLiteral("No conectado"));
                                    }
                                });
}

void ConnectionPanel::confirm()
{
    const int position = m_cmbConn->currentIndex();
    // The first position is confirmed without any test; accessAgreed may ask first, and accept
    // stores.
    if (position == 0) {
        if (accessAgreed())
            accept();
        return;
    }
    // Nothing changed since the last login: that connection answers.
    m_connection.testConnection(
        m_txtServSQL->text(), m_txtCatalogo->text(), MainConnection::Reuse::IfSame,
        [this, position](MainConnection::TestResult result) { confirmTested(position, result); });
}

// With position 2, a Connected result and both names filled, the panel accepts. With Connected and
// an empty catalogue, it warns "Hay campos vacíos". Refused and Cancelled stop early. Any other
// result reports the cause.
void ConnectionPanel::confirmTested(int position, MainConnection::TestResult result)
{
    switch (result) {
    case MainConnection::TestResult::Cancelled:
        m_lbConeccion->hide();
        return;
    case MainConnection::TestResult::Refused:
        // The user has been told why; a second try would only say it again.
        m_lbConeccion->setText(QStringLiteral("No conectado"));
        return;
    default:
        break;
    }
    // Both names must be non-empty to accept; a connected test alone is not enough.
    const bool filled = !m_txtCatalogo->text().isEmpty() && !m_txtServSQL->text().isEmpty();
    if (result == MainConnection::TestResult::Connected && filled && position > 0) {
        accept();
        return;
    }
    // The suite tests a second time before it answers; the test just made
    // is that answer, without another wait on the server.
    if (result == MainConnection::TestResult::Connected) {
        m_messages.show(MessagePath::Icon::None, QStringLiteral("Atención"),
                        QStringLiteral("Hay campos vacíos"));
        // Only position 1 moves focus, to the first empty name.
        if (position == 1) {
            if (m_txtServSQL->text().isEmpty())
                m_txtServSQL->setFocus();
            else if (m_txtCatalogo->text().isEmpty())
                m_txtCatalogo->setFocus();
        }
        return;
    }
    // Reached by every result other than Cancelled, Refused and Connected.
    m_lbConeccion->setText(QStringLiteral("No conectado"));
    // The suite's words, then what really failed.
    m_messages.show(MessagePath::Icon::None, QStringLiteral("No se ha podido conectar"),
                    QStringLiteral("Los datos son incorrectos\n") + m_connection.lastCause());
}

bool ConnectionPanel::accessAgreed()
{
    // Access needs no server: storing it empties the names in con. With
    // the server down it is the one way on, so the names that were right
    // are named before they go.
    StoredConnection stored;
    try {
        // A read failure is told and the Access choice is not stored.
        stored = ConnectionSettingsStore(m_session, m_messages).stored();
    } catch (const DbError &error) {
        tellNotStored(error);
        return false;
    }
    QStringList cleared;
    if (!stored.server.isEmpty())
        cleared << QStringLiteral("el servidor SQL «%1»").arg(stored.server);
    if (!stored.catalogue.isEmpty())
        cleared << QStringLiteral("el catálogo «%1»").arg(stored.catalogue);
    // Nothing stored would be lost, so no question is asked.
    if (cleared.isEmpty())
        return true;
    const QString question =
        QStringLiteral("Al guardar «%1» se %2 de la conexión guardada %3.\n¿Desea continuar?")
            .arg(m_cmbConn->currentText(),
                 cleared.size() > 1 ? QStringLiteral("borrarán") : QStringLiteral("borrará"),
                 SpanishList::joined(cleared));
    return m_messages.ask(MessagePath::Choices::YesNo, QStringLiteral("Atención"), question) ==
           MessagePath::Answer::Yes;
}

void ConnectionPanel::accept()
{
    // If storing fails, the panel stays open and the label is unchanged; tellNotStored has already
    // spoken.
    if (!storeSettings())
        return;
    m_lbConeccion->setText(QStringLiteral("Conectado"));
    hide();
    Q_EMIT confirmed();
}

bool ConnectionPanel::storeSettings()
{
    try {
        // The engine code comes from the chosen entry's text, not its position.
        ConnectionSettingsStore(m_session, m_messages)
            .store(EngineType::codeOfEntry(m_cmbConn->currentText()), m_txtServSQL->text(),
                   m_txtCatalogo->text());
        return true;
    } catch (const DbError &error) {
        tellNotStored(error);
        return false;
    }
}

void ConnectionPanel::tellNotStored(const DbError &error)
{
    // The full description goes to the log; the user sees one of two texts, chosen by whether the
    // database was locked.
    qCWarning(lcConnectionPanel).noquote()
        << "storing the connection settings:" << error.describe();
    const QString notStored = QStringLiteral(
        "No se han podido guardar los parámetros de conexión en la base de datos del sistema");
    m_messages.show(MessagePath::Icon::Information, QStringLiteral("Error de conexión"),
                    error.condition() == DbCondition::Locked
                        ? notStored +
                              QStringLiteral(": está bloqueada por otro programa. Vuelva a "
                                             "intentarlo cuando ese programa haya terminado.")
                        : notStored + QStringLiteral(". Compruebe que el fichero no está protegido "
                                                     "contra escritura y vuelva a intentarlo."));
}
