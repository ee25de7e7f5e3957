#include "gui/TerminalPanel.h"

#include "gui/KeyboardPolicy.h"
#include "gui/SaveWarnings.h"
#include "gui/StoreFailure.h"
#include "gui/TerminalCopyDialog.h"
#include "gui/UnlistedEntry.h"
#include "gui/widgets/CodedChoice.h"
#include "gui/widgets/LinkOptions.h"
#include "gui/widgets/PortDrawerFields.h"
#include "gui/widgets/PrinterCodeField.h"
#include "gui/widgets/PrinterTryButtons.h"
#include "gui/widgets/ProfileList.h"
#include "gui/widgets/ShownOption.h"
#include "gui/widgets/TerminalLayout.h"
#include "gui/widgets/TicketOptions.h"
#include "messages/MessagePath.h"
#include "printers/PrinterRecord.h"
#include "settings/Session.h"
#include "sitetools/SharedPorts.h"
#include "terminal/CodedList.h"
#include "terminal/TerminalCatalogue.h"
#include "terminal/TerminalRules.h"
#include "terminal/TerminalStore.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kCodeLength = 2;

const QString kRangeMessage = QStringLiteral("Rango válido para el código de TPV: 1..9");
const QString kNotRegistered = QStringLiteral("El TPV no está registrado");
const QString kMissingData = QStringLiteral("Faltan datos!!!");
// What could not be done; the guards add what to check.
const QString kProfilesNotRead =
    QStringLiteral("No se han podido leer los perfiles de envío del servidor SQL.");
const QString kTerminalNotChecked =
    QStringLiteral("No se ha podido comprobar el TPV en el servidor SQL.");
const QString kNotRead = QStringLiteral("No se ha podido leer la configuración del TPV.");
const QString kNotSaved =
    QStringLiteral("No se ha guardado la configuración del TPV; no se ha modificado nada.");
const QString kNotDeleted = QStringLiteral("No se ha podido eliminar la configuración del TPV.");

} // namespace

TerminalPanel::TerminalPanel(Session &session, MessagePath &messages, QWidget *parent)
    : WorkPanel(QStringLiteral("frameConfig"),
                QStringLiteral(" Configuración de los Terminales (TPV) "), messages, parent),
      m_session(session), m_reads(session, messages)
{
    buildFields();
    connectFields();
    setKeyField(m_txtCodTPV);
    // Telecomanda is the catalogue's to say: shown, never edited here.
    excludeFromEdits(m_option1);
}

void TerminalPanel::buildFields()
{
    using namespace TerminalLayout;
    // Created in the order Tab follows among the fields outside the Enter chain.
    m_txtCodTPV = textField(this, "txtCodTPV", kCodeLength, 1680, 270, 405);
    addLabel(this, QStringLiteral("Codigo TPV"), 150, 315, 1095, m_txtCodTPV);
    m_lbNomTPV = placed(new QLabel(this), "lbNomTPV", 2175, 300, 3330, kInfoHeight);

    m_printer = new PrinterCodeField(m_session, messages(), this);
    m_port = new PortDrawerFields(messages(), this);
    m_options = new TicketOptions(this);

    m_cmbIdioma = placed(new QComboBox(this), "cmbIdioma", 1695, 2865, 2715, kFieldHeight);
    addLabel(this, QStringLiteral("Idioma Ticket"), 180, 2925, 1500, m_cmbIdioma);
    addLabel(this, QStringLiteral("Solo Imp. Tickets"), 4560, 2940, 1500);

    m_comboPerfil = placed(new ProfileList(this), "ComboPerfil", 1695, 3240, 2715, kFieldHeight);
    addLabel(this, QStringLiteral("Perfil de envio"), 150, 3300, 1380, m_comboPerfil);
    m_option1 = placed(new ShownOption(QStringLiteral("Telecomanda"), this), "Option1", 4530, 3285,
                       1275, kOptionHeight);

    m_links = new LinkOptions(messages(), this);
    m_tries = new PrinterTryButtons(
        m_session, messages(), {m_txtCodTPV, m_lbNomTPV, m_printer, m_port, m_options, m_cmbIdioma},
        this);
    m_cmdCopiarTPV = placed(new QPushButton(QStringLiteral("C&opiar a otros TPV…"), this),
                            "cmdCopiarTPV", 5790, 1310, 1500, 345);
    m_cmdCopiarTPV->setAutoDefault(false);
    m_cmdCopiarTPV->setToolTip(
        QStringLiteral("Copia la configuración guardada de este TPV a los TPV que se marquen"));
}

void TerminalPanel::connectFields()
{
    KeyboardPolicy::onEnterOrTab(m_txtCodTPV, [this] { lookUp(); });
    KeyboardPolicy::closeWindowOnEscape(m_txtCodTPV);

    m_printer->field()->installEventFilter(this);
    connect(m_printer, &PrinterCodeField::confirmed, this,
            [this] { m_port->portName()->setFocus(); });

    m_port->portName()->installEventFilter(this);
    connect(m_port, &PortDrawerFields::portNamePresent, this,
            [this](bool present) { saveButton()->setEnabled(present); });
    connect(m_port, &PortDrawerFields::portNameConfirmed, this,
            [this] { saveButton()->setEnabled(true); });
    connect(m_port, &PortDrawerFields::drawerKindEntered, this, [this] {
        if (!chooseLanguageFirst())
            focusSave();
    });
    connect(m_port, &PortDrawerFields::drawerPortEntered, this, [this] {
        if (!chooseLanguageFirst())
            save();
    });
    connect(m_links, &LinkOptions::pathEntered, this, &TerminalPanel::focusSave);
    connect(m_cmdCopiarTPV, &QPushButton::clicked, this, &TerminalPanel::copyToOthers);
    // Save sends the focus here when no language is chosen; once one is,
    // Enter goes on to Save. Tab goes on through the panel like in any list.
    KeyboardPolicy::onEnter(m_cmbIdioma, [this] { focusSave(); });
}

QWidget *TerminalPanel::firstField() const
{
    return m_txtCodTPV;
}

QList<QWidget *> TerminalPanel::stopsAfterCommands() const
{
    return {m_tries->testButton(), m_tries->drawerButton(), m_cmdCopiarTPV};
}

QWidget *TerminalPanel::fieldAfterKey() const
{
    return m_printer->field();
}

bool TerminalPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Fields reached out of order send the focus back to the one missing.
        if (watched == m_printer->field() && m_txtCodTPV->text().isEmpty())
            m_txtCodTPV->setFocus();
        else if (watched == m_port->portName() && m_printer->text().isEmpty())
            m_printer->field()->setFocus();
    }
    return WorkPanel::eventFilter(watched, event);
}

void TerminalPanel::loadLanguages()
{
    CodedChoice::fill(m_cmbIdioma, CodedList::ticketLanguages());
    m_cmbIdioma->setCurrentIndex(-1);
}

void TerminalPanel::reset()
{
    m_registered.reset();
    m_comboPerfil->setProfiles({});
    clearFields();
    // The registered terminals come with the profiles, as small: loading a
    // terminal then costs the server nothing. Reopening the panel reads
    // them again. Should the read fail, the panel still opens; a stored
    // profile then shows as unknown and is kept by a save, and the first
    // load tries again.
    readCatalogue(kProfilesNotRead, nullptr);
}

void TerminalPanel::readCatalogue(const QString &failure, std::function<void()> then)
{
    m_reads.readLists(failure, [this, then = std::move(then)](TerminalCatalogue &lists) {
        m_comboPerfil->setProfiles(lists.profiles);
        m_registered = std::move(lists.registered);
        if (then)
            then();
    });
}

void TerminalPanel::clearFields()
{
    m_txtCodTPV->clear();
    m_lbNomTPV->clear();
    m_printer->clear();
    m_port->clear();
    // The language stays for the next terminal; a value of this one's own
    // does not.
    UnlistedEntry::drop(m_cmbIdioma);
    saveButton()->setEnabled(false);
    removeButton()->setEnabled(false);
    m_options->clear();
    m_comboPerfil->dropUnknown();
    m_comboPerfil->setEnabled(true);
    m_comboPerfil->setCurrentIndex(0);
    m_option1->setEnabled(true);
    m_option1->setChecked(false);
    m_links->clear();
    m_loaded.reset();
    markClean();
}

void TerminalPanel::lookUp()
{
    if (!keyConfirmed())
        return;
    const QString code = m_txtCodTPV->text();
    if (!TerminalRules::isTerminalCode(code)) {
        messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), kRangeMessage);
        m_txtCodTPV->clear();
        m_txtCodTPV->setFocus();
        return;
    }

    // Everything is read before anything is shown, so a failed read leaves
    // the panel as the user left it. The window takes no keys meanwhile.
    if (!m_registered) {
        readCatalogue(kTerminalNotChecked, [this, code] {
            if (m_txtCodTPV->text() == code)
                showTerminal(code);
        });
        return;
    }
    showTerminal(code);
}

void TerminalPanel::showTerminal(const QString &code)
{
    const auto registered = m_registered->constFind(code);
    if (registered == m_registered->cend()) {
        messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), kNotRegistered);
        // What was typed for the code is not thrown away with it.
        if (editsBeforeKey())
            m_txtCodTPV->clear();
        else
            clearFields();
        m_txtCodTPV->setFocus();
        return;
    }
    std::optional<TerminalRecord> record;
    std::optional<PrinterRecord> printer;
    // A terminal without a row keeps the printer code the panel holds.
    QString printerCode = m_printer->text();
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), kNotRead, [&] {
            record = TerminalStore(*m_session.main).find(code);
            if (record)
                printerCode =
                    record->printerCode ? QString::number(*record->printerCode) : QString();
            if (!printerCode.isEmpty())
                printer = m_printer->find(printerCode);
        }))
        return;

    setEditsBeforeKeyAside();
    m_lbNomTPV->setText(registered->name);
    m_option1->setChecked(registered->remoteOrders);
    m_comboPerfil->setEnabled(registered->remoteOrders);
    if (!registered->remoteOrders)
        m_option1->setEnabled(false);
    m_comboPerfil->dropUnknown();
    m_comboPerfil->setCurrentIndex(0);
    if (record) {
        showRecord(*record);
    } else {
        // What stays on screen for a terminal without a row is what can be
        // chosen for any; the last terminal's own values go with it.
        m_port->dropUnlisted();
        UnlistedEntry::drop(m_cmbIdioma);
    }
    m_printer->field()->setFocus();
    if (!printerCode.isEmpty()) {
        if (printer)
            m_printer->showDescription(printer->description);
        else
            m_printer->refuse(false);
    }
    // A stored row can be deleted even when it names no printer.
    if (record || !printerCode.isEmpty())
        removeButton()->setEnabled(true);
    m_loaded = record;
    markLoaded(code, record ? QStringLiteral("la configuración del TPV %1").arg(code) : QString());
    // A profile chosen before the code is the terminal's, as a stored one is.
    if (m_comboPerfil->chosen() != 0)
        m_comboPerfil->setEnabled(true);
}

void TerminalPanel::showRecord(const TerminalRecord &record)
{
    m_printer->setCode(record.printerCode ? QString::number(*record.printerCode) : QString());
    m_port->show(record);
    m_options->show(record);
    // A code none of the entries stands for shows as itself, and is kept
    // unless the user picks an entry.
    UnlistedEntry::show(m_cmbIdioma, record.language.value_or(-1),
                        record.stored.value(TerminalRecord::kLanguageColumn));
    m_links->show(record);
    if (record.profile != 0) {
        m_comboPerfil->setEnabled(true);
        m_comboPerfil->showProfile(record.profile);
    }
}

bool TerminalPanel::chooseLanguageFirst()
{
    // The chain must not pass a field the save needs while it is empty.
    if (m_cmbIdioma->currentIndex() >= 0)
        return false;
    m_cmbIdioma->setFocus();
    return true;
}

void TerminalPanel::focusSave()
{
    // Without a drawer port the chain ends on Save rather than nowhere: a
    // till has no mouse to reach it with, and Tab from here would wander
    // through the navigation buttons, "Salir" among them.
    if (saveButton()->isEnabled())
        saveButton()->setFocus();
}

bool TerminalPanel::refuseMissing()
{
    QWidget *missing = nullptr;
    QString field;
    if (m_txtCodTPV->text().isEmpty())
        missing = m_txtCodTPV, field = QStringLiteral("el código del TPV");
    else if (m_printer->text().isEmpty())
        missing = m_printer->field(), field = QStringLiteral("el código de impresora");
    else if (const auto gap = m_port->firstGap())
        missing = gap->field, field = gap->what;
    else if (m_cmbIdioma->currentIndex() < 0)
        missing = m_cmbIdioma, field = QStringLiteral("el idioma del ticket");
    if (!missing)
        return false;
    // The suite's words, and which field it is, on a line of their own.
    messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                    kMissingData + QStringLiteral("\nFalta %1.").arg(field));
    missing->setFocus();
    return true;
}

std::optional<TerminalRecord> TerminalPanel::recordToSave()
{
    if (refuseMissing())
        return std::nullopt;
    if (!TerminalRules::isTerminalCode(m_txtCodTPV->text())) {
        messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), kRangeMessage);
        m_txtCodTPV->setFocus();
        return std::nullopt;
    }
    if (!stillRegistered(m_txtCodTPV->text()))
        return std::nullopt;
    // A code typed without Enter has not been checked yet.
    std::optional<PrinterRecord> printer;
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), kNotSaved,
                             [&] { printer = m_printer->find(m_printer->text()); }))
        return std::nullopt;
    if (!printer) {
        m_printer->refuse(true);
        return std::nullopt;
    }
    const TerminalRecord loaded = m_loaded.value_or(TerminalRecord());
    if (m_port->refuseLongName(loaded.portName))
        return std::nullopt;
    const std::optional<QString> cashPath =
        m_links->pathToStore(m_loaded ? std::optional<QString>(loaded.cashPath) : std::nullopt);
    if (!cashPath)
        return std::nullopt;

    TerminalRecord record;
    record.terminal = m_txtCodTPV->text();
    record.printerCode = printer->code;
    m_port->fill(record);
    m_options->fill(record);
    record.language = CodedChoice::chosen(m_cmbIdioma);
    record.profile = m_comboPerfil->chosen();
    m_links->fill(record);
    record.cashPath = *cashPath;
    // Where a list shows a stored value of its own, the value is kept.
    record.stored = loaded.stored;
    return record;
}

bool TerminalPanel::stillRegistered(const QString &code)
{
    // Asked again at every save, whatever the panel read when it opened: a
    // terminal the suite has removed since, or a code changed without Enter,
    // would leave a row that could never be loaded again. The window takes
    // no keys meanwhile, but for Escape, which gives the save up.
    std::optional<QHash<QString, RegisteredTerminal>> registered =
        m_reads.registeredNow(kTerminalNotChecked);
    if (!registered)
        return false;
    m_registered = std::move(*registered);
    if (m_registered->contains(code))
        return true;
    messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), kNotRegistered);
    m_txtCodTPV->setFocus();
    return false;
}

bool TerminalPanel::save()
{
    const std::optional<TerminalRecord> record = recordToSave();
    if (!record)
        return false;
    const QString code = record->terminal;
    bool written = false;
    if (!StoreFailure::guard(
            messages(), MessagePath::defaultTitle(), kNotSaved,
            [&] {
                written = writeChecked(
                    m_loaded,
                    [&](const LastSeen<TerminalRecord> &seen) {
                        return TerminalStore(*m_session.main).save(*record, seen);
                    },
                    QStringLiteral("La configuración del TPV %1").arg(code),
                    [&] {
                        return QStringLiteral(
                                   "El TPV %1 ya tiene configuración. ¿Desea reemplazarla?")
                            .arg(code);
                    });
            }) ||
        !written)
        return false;
    clearFields();
    m_txtCodTPV->setFocus();
    if (record->drawerOnSerialPort())
        SaveWarnings::sharedPort(messages(), m_session, SharedPorts::drawerOf(code));
    SaveWarnings::cashFolder(messages(), m_session, record->cashPath);
    return true;
}

void TerminalPanel::remove()
{
    if (!settleBeforeDelete())
        return;
    const QString code = m_txtCodTPV->text();
    int rows = 0;
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), kNotDeleted,
                             [&] { rows = TerminalStore(*m_session.main).rowCount(code); }))
        return;
    const QString name = m_registered ? m_registered->value(code).name : QString();
    if (rows > 0 &&
        !confirmDelete(
            QStringLiteral("¿Eliminar la configuración del TPV %1%2?").arg(code, named(name)),
            rows)) {
        removeButton()->setFocus();
        return;
    }
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), kNotDeleted,
                             [&] { TerminalStore(*m_session.main).remove(code); }))
        return;
    clearFields();
    m_txtCodTPV->setFocus();
}

void TerminalPanel::copyToOthers()
{
    // Taken before the edits are settled: a save empties the panel.
    const QString origin = recordKey();
    const bool edited = hasEdits();
    if (!settleEdits())
        return;
    if (!TerminalRules::isTerminalCode(origin)) {
        messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), kRangeMessage);
        m_txtCodTPV->setFocus();
        return;
    }
    // A save empties the fields and leaves the code: the terminal copied
    // from is shown again as stored, not as a code over blank fields.
    if (edited && m_registered)
        showTerminal(origin);
    TerminalCopyDialog::copyFrom(m_session, messages(), m_reads, origin, this);
    m_cmdCopiarTPV->setFocus();
}
