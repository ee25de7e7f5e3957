/*
 * Handles a terminal's printer code and the printer's description beside it. Enter or Tab, or a
 * printer chosen with F1, runs confirm. confirm looks the code up through PrinterStore inside
 * StoreFailure::guard; if it finds a printer it shows the description and emits confirmed, and if
 * not it refuses the code and empties the field. Escape closes the window. The field's maximum
 * length grows for a longer code set from outside, and drops back to two characters once the text
 * is that short again.
 */
#include "gui/widgets/PrinterCodeField.h"

#include "gui/KeyboardPolicy.h"
#include "gui/StoreFailure.h"
#include "gui/widgets/PrinterHelpKey.h"
#include "gui/widgets/TerminalLayout.h"
#include "messages/MessagePath.h"
#include "printers/PrinterStore.h"
#include "settings/Session.h"
#include "terminal/TerminalRules.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kCodeLength = 2;

const QString kInvalidPrinter = QStringLiteral("Código de impresora no válido");
// What could not be done; the guard adds what to check.
const QString kPrinterNotRead = QStringLiteral("No se ha podido buscar la impresora.");

} // namespace

PrinterCodeField::PrinterCodeField(Session &session, MessagePath &messages, QWidget *host)
    : QObject(host), m_session(session), m_messages(messages)
{
    using namespace TerminalLayout;
    m_code = textField(host, "txtCodImp", kCodeLength, 1680, 615, 405);
    addLabel(host, QStringLiteral("Código impresora"), 150, 660, 1455, m_code);
    m_description = placed(new QLabel(host), "lbDesImp", 2175, 660, 3540, kInfoHeight);

    KeyboardPolicy::onEnterOrTab(m_code, [this] { confirm(); });
    KeyboardPolicy::closeWindowOnEscape(m_code);
    PrinterHelpKey::attach(m_code, session, messages, PrinterHelpWindow::Mode::Code,
                           [this](const QString &code) {
                               setCode(code);
                               confirm();
                           });
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            m_description->clear();
        // A code chosen in the help list may be longer than the two
        // characters typed; once it is that short again typing is limited.
        if (text.size() <= kCodeLength)
            m_code->setMaxLength(kCodeLength);
    });
}

QString PrinterCodeField::text() const
{
    return m_code->text();
}

void PrinterCodeField::setCode(const QString &code)
{
    // QLineEdit cuts text to its maximum length, so the limit is raised first. A code of 4
    // characters sets it to 4, and it goes back to 2 when the user shortens the text to 2.
    m_code->setMaxLength(std::max<int>(kCodeLength, code.size()));
    m_code->setText(code);
}

void PrinterCodeField::showDescription(const QString &description)
{
    m_description->setText(description);
}

void PrinterCodeField::clear()
{
    m_code->clear();
    m_description->clear();
}

std::optional<PrinterRecord> PrinterCodeField::find(const QString &typed) const
{
    const std::optional<qint32> code = TerminalRules::printerCode(typed);
    // Text that TerminalRules::printerCode does not accept names no printer, and the store is not
    // read at all.
    if (!code)
        return std::nullopt;
    return PrinterStore(*m_session.main).find(*code);
}

void PrinterCodeField::refuse(bool keepText)
{
    m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(), kInvalidPrinter);
    if (!keepText)
        m_code->clear();
    m_code->setFocus();
}

void PrinterCodeField::confirm()
{
    // Cleared first, so a failed lookup or a refused code leaves no description from the previous
    // code.
    m_description->clear();
    std::optional<PrinterRecord> printer;
    if (!StoreFailure::guard(m_messages, MessagePath::defaultTitle(), kPrinterNotRead,
                             [&] { printer = find(m_code->text()); }))
        return;
    if (!printer) {
        refuse(false);
        return;
    }
    m_description->setText(printer->description);
    Q_EMIT confirmed();
}
