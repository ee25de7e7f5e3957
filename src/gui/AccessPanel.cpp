/*
 * Builds the panel that covers the window and lets the user through only with an accepted
 * password. The constructor places the title, version, field and button. Enter or Tab in the field
 * moves focus to Aceptar, whose click runs check(). check() either shows an error and leaves the
 * panel up, or hides it and emits accepted().
 */
#include "gui/AccessPanel.h"

#include "db/ConnectionStrings.h"
#include "gui/KeyboardPolicy.h"
#include "gui/Twips.h"
#include "messages/MessagePath.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AccessPanel::AccessPanel(MessagePath &messages, QWidget *parent)
    : QGroupBox(QStringLiteral(" Control de acceso "), parent), m_messages(messages),
      m_password(new QLineEdit(this)), m_accept(new QPushButton(QStringLiteral("Aceptar"), this))
{
    setObjectName(QStringLiteral("frame_acceso"));
    // It hides what lies under it, not just covers it for the mouse.
    setAutoFillBackground(true);

    auto *title = new QLabel(QStringLiteral("GESTIÓN DE TERMINAL"), this);
    QFont big = title->font();
    // Doubles the inherited point size, so 8 becomes 16.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    Twips::place(title, 240, 900, 8880, 600);

    auto *version = new QLabel(kVersion, this);
    version->setObjectName(QStringLiteral("lbversion"));
    version->setAlignment(Qt::AlignCenter);
    Twips::place(version, 240, 1560, 8880, 300);

    auto *label = new QLabel(QStringLiteral("Password de acceso :"), this);
    Twips::place(label, 2280, 2700, 2200, 315);

    m_password->setObjectName(QStringLiteral("txacceso"));
    m_password->setEchoMode(QLineEdit::Password);
    // The asterisk needs a style sheet, and a style sheet sets the platform's
    // font unless the field names its own.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_password->setFont(font());
    Twips::place(m_password, 4560, 2640, 2000, 345);

    m_accept->setObjectName(QStringLiteral("btaceptar"));
    Twips::place(m_accept, 4560, 3300, 2000, 420);

    // Enter or Tab only moves focus; the password is checked when the button is clicked.
    KeyboardPolicy::onEnterOrTab(m_password, [this] { m_accept->setFocus(); });
    connect(m_accept, &QPushButton::clicked, this, &AccessPanel::check);
}

void AccessPanel::focusPassword()
{
    m_password->setFocus();
}

bool AccessPanel::accepts(const QString &typed)
{
    // The typed text is upper-cased and compared with both passwords, so letter case never
    // matters; an empty entry is refused before any comparison.
    const QString upper = typed.toUpper();
    return !typed.isEmpty() &&
           (upper == QLatin1String("KDWZ4") || upper == QString(ConnectionStrings::kSqlPassword));
}

void AccessPanel::check()
{
    if (!accepts(m_password->text())) {
        // On a wrong password the panel stays up and the field keeps its text.
        m_messages.show(MessagePath::Icon::Critical, QStringLiteral("Control acceso"),
                        QStringLiteral("Password incorrecto. Acceso no permitido"));
        return;
    }
    // The panel is hidden and the field cleared before accepted() is emitted, so the typed
    // password does not stay in the field.
    hide();
    m_password->clear();
    Q_EMIT accepted();
}
