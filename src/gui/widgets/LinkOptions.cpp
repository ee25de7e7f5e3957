/*
 * Holds a terminal's link settings on host: two check boxes and the link file's path. show and
 * clear set the controls. fill copies only the two check boxes into a record. The path goes
 * through pathToStore, which normalizes it with TerminalRules::cashPath and decides whether it can
 * be stored.
 */
#include "gui/widgets/LinkOptions.h"

#include "gui/KeyboardPolicy.h"
#include "gui/LongText.h"
#include "gui/widgets/TerminalLayout.h"
#include "messages/MessagePath.h"
#include "terminal/TerminalRecord.h"
#include "terminal/TerminalRules.h"

namespace {

constexpr int kPathFieldLength = 255;

const QString kPathTooLong =
    QStringLiteral("La ruta del fichero de enlace no puede tener más de %1 caracteres.")
        .arg(TerminalRules::kCashPathLength);

} // namespace

LinkOptions::LinkOptions(MessagePath &messages, QWidget *host) : QObject(host), m_messages(messages)
{
    using namespace TerminalLayout;
    m_chkCash =
        checkBox(host, "chk_cash", QStringLiteral(" Enlace con Caschconnect"), 165, 3675, 3060);
    m_checkProxi = checkBox(host, "CheckProxi", QStringLiteral("Gestión por Control de proximidad"),
                            3180, 3675, 4095);
    m_txtCash = textField(host, "txt_cash", kPathFieldLength, 135, 4230, 7110);
    addLabel(host, QStringLiteral("Ruta del Fichero de enlace"), 165, 3990, 2265, m_txtCash);
    // The field's own limit is kPathFieldLength; the stored limit, TerminalRules::kCashPathLength,
    // is checked only in pathToStore.
    LongText::limitTo(m_txtCash, kPathFieldLength);
    KeyboardPolicy::onEnter(m_txtCash, [this] { Q_EMIT pathEntered(); });
}

void LinkOptions::clear()
{
    m_checkProxi->setChecked(false);
    m_chkCash->setChecked(false);
    m_txtCash->clear();
}

void LinkOptions::show(const TerminalRecord &record)
{
    m_checkProxi->setChecked(record.proximity);
    m_chkCash->setChecked(record.cashLink);
    LongText::show(m_txtCash, record.cashPath);
}

std::optional<QString> LinkOptions::pathToStore(const std::optional<QString> &stored)
{
    const QString path = TerminalRules::cashPath(m_txtCash->text());
    if (path.size() <= TerminalRules::kCashPathLength)
        return path;
    // Raw text equal to the stored value means the user left it untouched, so the stored value is
    // returned as it was loaded, not in its normalized form.
    if (stored && m_txtCash->text() == *stored)
        return stored;
    m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(), kPathTooLong);
    m_txtCash->setFocus();
    return std::nullopt;
}

void LinkOptions::fill(TerminalRecord &record) const
{
    record.proximity = m_checkProxi->isChecked();
    record.cashLink = m_chkCash->isChecked();
}
