#include "gui/TerminalPanel.h"

#include "catalogue/CatalogueConnection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "gui/KeyboardPolicy.h"
#include "gui/LongText.h"
#include "gui/PrinterHelpWindow.h"
#include "gui/SaveWarnings.h"
#include "gui/StoreFailure.h"
#include "gui/Twips.h"
#include "gui/UnlistedEntry.h"
#include "messages/MessagePath.h"
#include "printers/PrinterStore.h"
#include "settings/ConnectionCause.h"
#include "settings/Session.h"
#include "sitetools/SharedPorts.h"
#include "terminal/CodedList.h"
#include "terminal/ProfileEntries.h"
#include "terminal/TerminalCatalogue.h"
#include "terminal/TerminalRules.h"
#include "terminal/TerminalStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>

Q_LOGGING_CATEGORY(lcTerminalPanel, "tpv.terminal.panel", QtInfoMsg)

namespace {

constexpr int kFieldHeight = 315;
constexpr int kCheckHeight = 255;
constexpr int kLabelHeight = 225;
constexpr int kInfoHeight = 210;
constexpr int kOptionHeight = 270;

constexpr int kCodeLength = 2;
constexpr int kPortNameLength = 30;
constexpr int kCashPathFieldLength = 255;

// Marks the profile entry added for a stored profile the suite no longer lists.
constexpr int kUnknownProfileRole = Qt::UserRole + 1;

const QString kRangeMessage = QStringLiteral("Rango válido para el código de TPV: 1..9");
const QString kNotRegistered = QStringLiteral("El TPV no está registrado");
const QString kInvalidPrinter = QStringLiteral("Código de impresora no válido");
const QString kMissingData = QStringLiteral("Faltan datos!!!");
const QString kNoPortName = QStringLiteral("Introducir un nombre de puerto");
const QString kPortNameTooLong =
    QStringLiteral("El nombre del puerto no puede tener más de %1 caracteres.")
        .arg(kPortNameLength);
const QString kCashPathTooLong =
    QStringLiteral("La ruta del fichero de enlace no puede tener más de %1 caracteres.")
        .arg(TerminalRules::kCashPathLength);
// What could not be done; the guards add what to check.
const QString kProfilesNotRead =
    QStringLiteral("No se han podido leer los perfiles de envío del servidor SQL.");
const QString kTerminalNotChecked =
    QStringLiteral("No se ha podido comprobar el TPV en el servidor SQL.");
const QString kNotRead = QStringLiteral("No se ha podido leer la configuración del TPV.");
const QString kPrinterNotRead = QStringLiteral("No se ha podido buscar la impresora.");
const QString kNotSaved =
    QStringLiteral("No se ha guardado la configuración del TPV; no se ha modificado nada.");
const QString kNotDeleted = QStringLiteral("No se ha podido eliminar la configuración del TPV.");

template <typename T>
T *placed(T *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    Twips::place(widget, left, top, width, height);
    return widget;
}

void addLabel(QWidget *panel, const QString &text, int left, int top, int width)
{
    Twips::place(new QLabel(text, panel), left, top, width, kLabelHeight);
}

QLineEdit *textField(QWidget *panel, const char *name, int maxLength, int left, int top, int width)
{
    auto *field = placed(new QLineEdit(panel), name, left, top, width, kFieldHeight);
    field->setMaxLength(maxLength);
    return field;
}

QCheckBox *checkBox(QWidget *panel, const char *name, const QString &caption, int left, int top,
                    int width)
{
    return placed(new QCheckBox(caption, panel), name, left, top, width, kCheckHeight);
}

void fill(QComboBox *list, const CodedList &entries)
{
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(entries.entries());
}

// The list's own entry chosen; nothing for none, and for a stored value
// shown on an entry of its own, which the record then keeps.
std::optional<int> selected(const QComboBox *list)
{
    const int index = UnlistedEntry::position(list);
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

bool serialDrawer(const QComboBox *drawerKind)
{
    return UnlistedEntry::position(drawerKind) >= TerminalRecord::kSerialPortDrawer;
}

} // namespace

TerminalPanel::TerminalPanel(Session &session, MessagePath &messages, QWidget *parent)
    : WorkPanel(QStringLiteral("frameConfig"),
                QStringLiteral(" Configuración de los Terminales (TPV) "), messages, parent),
      m_session(session)
{
    buildFields();
    connectFields();
    setKeyField(m_txtCodTPV);
    // Telecomanda is the catalogue's to say: shown, never edited here.
    m_option1->setFocusPolicy(Qt::NoFocus);
    m_option1->installEventFilter(this);
    excludeFromEdits(m_option1);
}

void TerminalPanel::buildFields()
{
    // Created in the order Tab follows among the fields outside the Enter chain.
    addLabel(this, QStringLiteral("Codigo TPV"), 150, 315, 1095);
    m_txtCodTPV = textField(this, "txtCodTPV", kCodeLength, 1680, 270, 405);
    m_lbNomTPV = placed(new QLabel(this), "lbNomTPV", 2175, 300, 3330, kInfoHeight);

    addLabel(this, QStringLiteral("Código impresora"), 150, 660, 1455);
    m_txtCodImp = textField(this, "txtCodImp", kCodeLength, 1680, 615, 405);
    m_lbDesImp = placed(new QLabel(this), "lbDesImp", 2175, 660, 3540, kInfoHeight);

    addLabel(this, QStringLiteral("Nombre del puerto"), 150, 1050, 1440);
    m_txtNomPuerto = textField(this, "txtNomPuerto", kPortNameLength, 1680, 955, 2715);
    LongText::limitTo(m_txtNomPuerto, kPortNameLength);

    addLabel(this, QStringLiteral("Cajon"), 150, 1380, 645);
    m_cmbCajon = placed(new QComboBox(this), "cmbCajon", 1680, 1305, 2715, kFieldHeight);
    m_cmbCajPuerto = placed(new QComboBox(this), "cmbCajPuerto", 4380, 1305, 1275, kFieldHeight);

    addLabel(this, QStringLiteral("Opciones"), 150, 1680, 1500);
    m_logo = checkBox(this, "logo", QStringLiteral("Imprimir Logo"), 1680, 1650, 2025);
    m_siempre2 =
        checkBox(this, "siempre2", QStringLiteral("Enviar Comanda siempre"), 3855, 1650, 2025);
    m_siempre =
        checkBox(this, "siempre", QStringLiteral("Imprimir Ticket siempre"), 1680, 1995, 2025);
    m_agrupar = checkBox(this, "agrupar", QStringLiteral("Agrupar cargos"), 3855, 1995, 2025);
    m_suprimir =
        checkBox(this, "suprimir", QStringLiteral("Suprimir cargos cuando la mesa esta facturada."),
                 1680, 2340, 4335);

    addLabel(this, QStringLiteral("Idioma Ticket"), 180, 2925, 1500);
    m_cmbIdioma = placed(new QComboBox(this), "cmbIdioma", 1695, 2865, 2715, kFieldHeight);
    addLabel(this, QStringLiteral("Solo Imp. Tickets"), 4560, 2940, 1500);

    addLabel(this, QStringLiteral("Perfil de envio"), 150, 3300, 1380);
    m_comboPerfil = placed(new QComboBox(this), "ComboPerfil", 1695, 3240, 2715, kFieldHeight);
    m_option1 = placed(new QRadioButton(QStringLiteral("Telecomanda"), this), "Option1", 4530, 3285,
                       1275, kOptionHeight);
    // A single option button: it must be able to show false again.
    m_option1->setAutoExclusive(false);

    m_chkCash =
        checkBox(this, "chk_cash", QStringLiteral(" Enlace con Caschconnect"), 165, 3675, 3060);
    m_checkProxi = checkBox(this, "CheckProxi", QStringLiteral("Gestión por Control de proximidad"),
                            3180, 3675, 4095);
    addLabel(this, QStringLiteral("Ruta del Fichero de enlace"), 165, 3990, 2265);
    m_txtCash = textField(this, "txt_cash", kCashPathFieldLength, 135, 4230, 7110);
    LongText::limitTo(m_txtCash, kCashPathFieldLength);
}

void TerminalPanel::connectFields()
{
    KeyboardPolicy::onEnterOrTab(m_txtCodTPV, [this] { lookUp(); });
    KeyboardPolicy::closeWindowOnEscape(m_txtCodTPV);
    m_txtCodTPV->installEventFilter(this);

    KeyboardPolicy::onEnterOrTab(m_txtCodImp, [this] { confirmPrinter(); });
    KeyboardPolicy::closeWindowOnEscape(m_txtCodImp);
    KeyboardPolicy::onHelpKey(m_txtCodImp, [this] { choosePrinter(); });
    m_txtCodImp->installEventFilter(this);
    connect(m_txtCodImp, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            m_lbDesImp->clear();
        // A code chosen in the help list may be longer than the two
        // characters typed; once it is that short again typing is limited.
        if (text.size() <= kCodeLength)
            m_txtCodImp->setMaxLength(kCodeLength);
    });

    KeyboardPolicy::onEnterOrTab(m_txtNomPuerto, [this] { confirmPortName(); });
    m_txtNomPuerto->installEventFilter(this);
    connect(m_txtNomPuerto, &QLineEdit::textChanged, this, &TerminalPanel::applyPortNameRule);

    // Enter follows the chain; Tab goes on through the panel, the options
    // among it, like in any list.
    KeyboardPolicy::onEnter(m_cmbCajon, [this] { enterInDrawerKind(); });
    connect(m_cmbCajon, &QComboBox::activated, this,
            [this] { m_cmbCajPuerto->setEnabled(serialDrawer(m_cmbCajon)); });
    KeyboardPolicy::onEnter(m_cmbCajPuerto, [this] {
        if (!chooseLanguageFirst())
            save();
    });
    KeyboardPolicy::onEnter(m_txtCash, [this] { focusSave(); });
    // Save sends the focus here when no language is chosen; once one is,
    // Enter goes on to Save. Tab goes on through the panel like in any list.
    KeyboardPolicy::onEnter(m_cmbIdioma, [this] { focusSave(); });
}

QWidget *TerminalPanel::firstField() const
{
    return m_txtCodTPV;
}

QWidget *TerminalPanel::fieldAfterKey() const
{
    return m_txtCodImp;
}

bool TerminalPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_option1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return WorkPanel::eventFilter(watched, event);
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched == m_txtCodTPV) {
        // A new code starts from an empty panel, once the edits are settled.
        if (!settleEdits())
            return true;
        limpiarConfig();
    } else if (event->type() == QEvent::FocusIn) {
        // Fields reached out of order send the focus back to the one missing.
        if (watched == m_txtCodImp && m_txtCodTPV->text().isEmpty())
            m_txtCodTPV->setFocus();
        else if (watched == m_txtNomPuerto && m_txtCodImp->text().isEmpty())
            m_txtCodImp->setFocus();
    }
    return WorkPanel::eventFilter(watched, event);
}

void TerminalPanel::cargarCmbCajon()
{
    fill(m_cmbCajon, CodedList::drawerKinds());
    m_cmbCajon->setCurrentIndex(0);
}

void TerminalPanel::cargarCmbCajPuerto()
{
    fill(m_cmbCajPuerto, CodedList::drawerPorts());
    m_cmbCajPuerto->setCurrentIndex(0);
}

void TerminalPanel::cargarCmbIdioma()
{
    fill(m_cmbIdioma, CodedList::ticketLanguages());
    m_cmbIdioma->setCurrentIndex(-1);
}

void TerminalPanel::cargarComboPerfil(const QList<SendingProfile> &profiles)
{
    // A list read again under a loaded terminal keeps its profile.
    const qint64 shown = m_comboPerfil->currentData().toLongLong();
    m_comboPerfil->clear();
    m_comboPerfil->addItem(ProfileEntries::none(), qint64(0));
    for (const SendingProfile &profile : profiles)
        m_comboPerfil->addItem(ProfileEntries::of(profile.number, profile.description),
                               profile.number);
    showProfile(shown);
}

void TerminalPanel::reset()
{
    m_registered.reset();
    cargarComboPerfil({});
    limpiarConfig();
    // The registered terminals come with the profiles, as small: loading a
    // terminal then costs the server nothing. Reopening the panel reads
    // them again. Should the read fail, the panel still opens; a stored
    // profile then shows as unknown and is kept by a save, and the first
    // load tries again.
    readCatalogue(kProfilesNotRead, nullptr);
}

void TerminalPanel::readCatalogue(const QString &failure, std::function<void()> then)
{
    // Filled on the link's thread; read here only once the request is done.
    auto lists = std::make_shared<TerminalCatalogue>();
    postRead(
        [lists](CatalogueConnection &catalogue) { *lists = TerminalCatalogue::read(catalogue); },
        [this, lists, failure, then = std::move(then)](const LinkReply &reply) {
            if (reply.status == LinkReply::Status::Cancelled)
                return;
            if (reply.error) {
                reportServerFailure(failure, *reply.error);
                return;
            }
            cargarComboPerfil(lists->profiles);
            m_registered = std::move(lists->registered);
            if (then)
                then();
        });
}

void TerminalPanel::postRead(std::function<void(CatalogueConnection &)> read,
                             CatalogueLink::Done done)
{
    // Named with the request: a thread given up before takes its connection
    // with it, and the next one starts with none.
    const QString connectionString = m_session.sqlConnectionString;
    m_session.catalogue.post(
        CatalogueLink::Kind::Read,
        [read = std::move(read), connectionString](CatalogueConnection &catalogue) {
            catalogue.open(connectionString, CatalogueConnection::Reuse::IfSame);
            read(catalogue);
        },
        std::move(done), CatalogueLink::Wait::User);
}

void TerminalPanel::limpiarConfig()
{
    m_txtCodTPV->clear();
    m_lbNomTPV->clear();
    m_txtCodImp->clear();
    m_lbDesImp->clear();
    m_txtNomPuerto->clear();
    cargarCmbCajon();
    m_cmbCajon->setEnabled(false);
    cargarCmbCajPuerto();
    m_cmbCajPuerto->setEnabled(false);
    // The language stays for the next terminal; a value of this one's own
    // does not.
    UnlistedEntry::drop(m_cmbIdioma);
    saveButton()->setEnabled(false);
    removeButton()->setEnabled(false);
    for (QCheckBox *option : {m_logo, m_siempre, m_siempre2, m_suprimir, m_agrupar})
        option->setChecked(false);
    dropUnknownProfile();
    m_comboPerfil->setEnabled(true);
    m_comboPerfil->setCurrentIndex(0);
    m_option1->setEnabled(true);
    m_option1->setChecked(false);
    m_checkProxi->setChecked(false);
    m_chkCash->setChecked(false);
    m_txtCash->clear();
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
            limpiarConfig();
        m_txtCodTPV->setFocus();
        return;
    }
    std::optional<TerminalRecord> record;
    std::optional<PrinterRecord> printer;
    // A terminal without a row keeps the printer code the panel holds.
    QString printerCode = m_txtCodImp->text();
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), kNotRead, [&] {
            record = TerminalStore(*m_session.main).find(code);
            if (record)
                printerCode =
                    record->printerCode ? QString::number(*record->printerCode) : QString();
            if (!printerCode.isEmpty())
                printer = findPrinter(printerCode);
        }))
        return;

    setEditsBeforeKeyAside();
    m_lbNomTPV->setText(registered->name);
    m_option1->setChecked(registered->remoteOrders);
    m_comboPerfil->setEnabled(registered->remoteOrders);
    if (!registered->remoteOrders)
        m_option1->setEnabled(false);
    dropUnknownProfile();
    m_comboPerfil->setCurrentIndex(0);
    if (record) {
        showRecord(*record);
    } else {
        // What stays on screen for a terminal without a row is what can be
        // chosen for any; the last terminal's own values go with it.
        for (QComboBox *list : {m_cmbCajon, m_cmbCajPuerto, m_cmbIdioma})
            UnlistedEntry::drop(list);
    }
    m_txtCodImp->setFocus();
    if (!printerCode.isEmpty()) {
        if (printer)
            m_lbDesImp->setText(printer->description);
        else
            refusePrinterCode(false);
    }
    // A stored row can be deleted even when it names no printer.
    if (record || !printerCode.isEmpty())
        removeButton()->setEnabled(true);
    m_loaded = record;
    markLoaded(code);
    // A profile chosen before the code is the terminal's, as a stored one is.
    if (m_comboPerfil->currentData().toLongLong() != 0)
        m_comboPerfil->setEnabled(true);
}

void TerminalPanel::showRecord(const TerminalRecord &record)
{
    setPrinterCode(record.printerCode ? QString::number(*record.printerCode) : QString());
    LongText::show(m_txtNomPuerto, record.portName);
    // A code none of the entries stands for shows as itself, and is kept
    // unless the user picks an entry.
    UnlistedEntry::show(m_cmbCajon, record.drawerKind.value_or(-1),
                        record.stored.value(TerminalRecord::kDrawerKindColumn));
    m_cmbCajon->setEnabled(true);
    if (record.drawerOnSerialPort()) {
        UnlistedEntry::show(m_cmbCajPuerto, record.drawerPort.value_or(-1),
                            record.stored.value(TerminalRecord::kDrawerPortColumn));
        m_cmbCajPuerto->setEnabled(true);
    } else {
        UnlistedEntry::drop(m_cmbCajPuerto);
    }
    m_logo->setChecked(record.logo);
    m_siempre->setChecked(record.alwaysPrint);
    UnlistedEntry::show(m_cmbIdioma, record.language.value_or(-1),
                        record.stored.value(TerminalRecord::kLanguageColumn));
    m_siempre2->setChecked(record.alwaysSend);
    m_suprimir->setChecked(record.suppressCharges);
    m_agrupar->setChecked(record.groupCharges);
    m_checkProxi->setChecked(record.proximity);
    m_chkCash->setChecked(record.cashLink);
    LongText::show(m_txtCash, record.cashPath);
    selectProfile(record.profile);
}

void TerminalPanel::selectProfile(qint64 profile)
{
    if (profile == 0)
        return;
    m_comboPerfil->setEnabled(true);
    showProfile(profile);
}

void TerminalPanel::showProfile(qint64 profile)
{
    if (profile == 0)
        return;
    const int listed = m_comboPerfil->findData(profile);
    if (listed >= 0) {
        m_comboPerfil->setCurrentIndex(listed);
        return;
    }
    m_comboPerfil->addItem(ProfileEntries::unknown(profile), profile);
    const int added = m_comboPerfil->count() - 1;
    m_comboPerfil->setItemData(added, true, kUnknownProfileRole);
    m_comboPerfil->setCurrentIndex(added);
}

void TerminalPanel::dropUnknownProfile()
{
    for (int i = m_comboPerfil->count() - 1; i >= 0; --i) {
        if (m_comboPerfil->itemData(i, kUnknownProfileRole).toBool())
            m_comboPerfil->removeItem(i);
    }
}

std::optional<PrinterRecord> TerminalPanel::findPrinter(const QString &typed)
{
    const std::optional<qint32> code = TerminalRules::printerCode(typed);
    if (!code)
        return std::nullopt;
    return PrinterStore(*m_session.main).find(*code);
}

void TerminalPanel::refusePrinterCode(bool keepText)
{
    messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), kInvalidPrinter);
    if (!keepText)
        m_txtCodImp->clear();
    m_txtCodImp->setFocus();
}

void TerminalPanel::confirmPrinter()
{
    m_lbDesImp->clear();
    std::optional<PrinterRecord> printer;
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), kPrinterNotRead,
                             [&] { printer = findPrinter(m_txtCodImp->text()); }))
        return;
    if (!printer) {
        refusePrinterCode(false);
        return;
    }
    m_lbDesImp->setText(printer->description);
    m_txtNomPuerto->setFocus();
}

void TerminalPanel::setPrinterCode(const QString &code)
{
    m_txtCodImp->setMaxLength(std::max<int>(kCodeLength, code.size()));
    m_txtCodImp->setText(code);
}

void TerminalPanel::choosePrinter()
{
    const std::optional<QString> chosen = PrinterHelpWindow::choosePrinter(
        m_session, messages(), PrinterHelpWindow::Mode::Code, window());
    if (chosen && !chosen->isEmpty()) {
        setPrinterCode(*chosen);
        confirmPrinter();
        return;
    }
    m_txtCodImp->clear();
    m_txtCodImp->setFocus();
}

void TerminalPanel::applyPortNameRule()
{
    if (m_txtNomPuerto->text().isEmpty()) {
        m_cmbCajon->setEnabled(false);
        m_cmbCajPuerto->setEnabled(false);
        saveButton()->setEnabled(false);
        return;
    }
    m_cmbCajon->setEnabled(true);
    saveButton()->setEnabled(true);
    if (serialDrawer(m_cmbCajon))
        m_cmbCajPuerto->setEnabled(true);
}

void TerminalPanel::confirmPortName()
{
    if (m_txtNomPuerto->text().isEmpty()) {
        messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), kNoPortName);
        m_txtNomPuerto->setFocus();
        return;
    }
    saveButton()->setEnabled(true);
    m_cmbCajon->setFocus();
}

void TerminalPanel::enterInDrawerKind()
{
    if (m_cmbCajPuerto->isEnabled())
        m_cmbCajPuerto->setFocus();
    else if (!chooseLanguageFirst())
        focusSave();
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
    else if (m_txtCodImp->text().isEmpty())
        missing = m_txtCodImp, field = QStringLiteral("el código de impresora");
    else if (m_txtNomPuerto->text().isEmpty())
        missing = m_txtNomPuerto, field = QStringLiteral("el nombre del puerto");
    else if (m_cmbCajon->currentIndex() < 0)
        missing = m_cmbCajon, field = QStringLiteral("el cajón");
    else if (serialDrawer(m_cmbCajon) && m_cmbCajPuerto->currentIndex() < 0)
        missing = m_cmbCajPuerto, field = QStringLiteral("el puerto del cajón");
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
                             [&] { printer = findPrinter(m_txtCodImp->text()); }))
        return std::nullopt;
    if (!printer) {
        refusePrinterCode(true);
        return std::nullopt;
    }
    const TerminalRecord loaded = m_loaded.value_or(TerminalRecord());
    if (LongText::editedTooLong(m_txtNomPuerto, loaded.portName, kPortNameLength)) {
        messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), kPortNameTooLong);
        m_txtNomPuerto->setFocus();
        return std::nullopt;
    }
    QString cashPath = TerminalRules::cashPath(m_txtCash->text());
    if (cashPath.size() > TerminalRules::kCashPathLength) {
        // A folder stored longer by another program stays as it is until
        // the user changes it.
        if (m_loaded && m_txtCash->text() == loaded.cashPath) {
            cashPath = loaded.cashPath;
        } else {
            messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), kCashPathTooLong);
            m_txtCash->setFocus();
            return std::nullopt;
        }
    }

    TerminalRecord record;
    record.terminal = m_txtCodTPV->text();
    record.printerCode = printer->code;
    record.portName = m_txtNomPuerto->text();
    record.drawerKind = selected(m_cmbCajon);
    if (record.drawerOnSerialPort())
        record.drawerPort = selected(m_cmbCajPuerto);
    record.logo = m_logo->isChecked();
    record.alwaysPrint = m_siempre->isChecked();
    record.alwaysSend = m_siempre2->isChecked();
    record.suppressCharges = m_suprimir->isChecked();
    record.groupCharges = m_agrupar->isChecked();
    record.language = selected(m_cmbIdioma);
    record.profile = m_comboPerfil->currentData().toLongLong();
    record.proximity = m_checkProxi->isChecked();
    record.cashLink = m_chkCash->isChecked();
    record.cashPath = cashPath;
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
    auto registered = std::make_shared<QHash<QString, RegisteredTerminal>>();
    LinkReply reply = LinkReply::cancelled();
    bool answered = false;
    QEventLoop waiting;
    postRead(
        [registered](CatalogueConnection &catalogue) {
            *registered = TerminalCatalogue::readRegistered(catalogue);
        },
        [&](const LinkReply &done) {
            reply = done;
            answered = true;
            waiting.quit();
        });
    if (!answered)
        waiting.exec();
    if (reply.status == LinkReply::Status::Cancelled)
        return false;
    if (reply.error) {
        reportServerFailure(kTerminalNotChecked, *reply.error);
        return false;
    }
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
    limpiarConfig();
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
    limpiarConfig();
    m_txtCodTPV->setFocus();
}

void TerminalPanel::reportServerFailure(const QString &what, const DbError &error)
{
    qCWarning(lcTerminalPanel).noquote() << what << error.describe();
    const ConnectionString on = ConnectionString::parse(m_session.sqlConnectionString);
    const QString server = on.value(QStringLiteral("Server"));
    const QString catalogue = on.value(QStringLiteral("Database"));
    messages().show(MessagePath::Icon::Critical, MessagePath::defaultTitle(),
                    what + u'\n' +
                        ConnectionCause::of(error, server, catalogue, m_session.options()) +
                        QStringLiteral("\nCompruebe la conexión con el servidor SQL y vuelva a "
                                       "intentarlo."));
}
