#include "gui/MainWindow.h"

#include "gui/AccessPanel.h"
#include "gui/CashLinkPanel.h"
#include "gui/ConnectionPanel.h"
#include "gui/HistoryPanel.h"
#include "gui/KeyboardPolicy.h"
#include "gui/MessageBoxPath.h"
#include "gui/ModalInput.h"
#include "gui/PrinterPanel.h"
#include "gui/ProximityPanel.h"
#include "gui/ScalePanel.h"
#include "gui/SheetExport.h"
#include "gui/TerminalPanel.h"
#include "gui/Twips.h"
#include "gui/WorkPanel.h"
#include "history/OutsideChanges.h"
#include "messages/MessagePath.h"
#include "settings/MainConnection.h"
#include "settings/Session.h"
#include "startup/StartupSequence.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>

namespace {

constexpr int kWindowWidth = 9570;
constexpr int kWindowHeight = 5760;
constexpr int kNavigationLeft = 120;
constexpr int kNavigationWidth = 1680;
constexpr int kButtonHeight = 495;
constexpr int kButtonRowTop = 4980;

} // namespace

MainWindow::MainWindow(const PlatformOptions &options, MessagePath *messages)
    : m_ownMessages(messages ? nullptr : std::make_unique<MessageBoxPath>(this)),
      m_messages(messages ? *messages : *m_ownMessages),
      m_session(std::make_unique<Session>(options))
{
    setObjectName(QStringLiteral("Principal"));
    // For the window and every box and dialog it opens.
    QApplication::setFont(Twips::layoutFont());
    setFixedSize(Twips::rect(this, 0, 0, kWindowWidth, kWindowHeight).size());

    KeyboardPolicy::installTillRules(this);

    // Each with an Alt+letter: a panel can be left for any other from
    // wherever the focus is.
    auto *terminals = addButton(QStringLiteral("PushButton2"),
                                QStringLiteral("Configuración\n&Terminales"), kNavigationLeft, 300);
    auto *printers = addButton(QStringLiteral("PushButton1"), QStringLiteral("&Impresoras"),
                               kNavigationLeft, 900);
    auto *scale =
        addButton(QStringLiteral("PushButton3"), QStringLiteral("&Báscula"), kNavigationLeft, 1500);
    auto *proximity = addButton(QStringLiteral("PushButton5"), QStringLiteral("&Proximidad"),
                                kNavigationLeft, 2100);
    auto *cash =
        addButton(QStringLiteral("bt_cajon"), QStringLiteral("&Cash"), kNavigationLeft, 2700);
    auto *history = addButton(QStringLiteral("btHistorial"), QStringLiteral("&Historial"),
                              kNavigationLeft, 3300);
    m_exit = addButton(QStringLiteral("PushButton4"), QStringLiteral("&Salir"), kNavigationLeft,
                       kButtonRowTop);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    m_navigation = {terminals, printers, scale, proximity, cash, history};

    m_cmdGuardar =
        addButton(QStringLiteral("cmdGuardar"), QStringLiteral("Guardar"), 3480, kButtonRowTop);
    m_cmdSiguiente = addButton(QStringLiteral("cmdSiguiente"), QStringLiteral("Siguiente >>"), 5340,
                               kButtonRowTop);
    m_cmdEliminar =
        addButton(QStringLiteral("cmdEliminar"), QStringLiteral("Eliminar"), 7200, kButtonRowTop);
    connect(m_cmdGuardar, &QPushButton::clicked, this, &MainWindow::saveShownPanel);
    connect(m_cmdEliminar, &QPushButton::clicked, this, &MainWindow::removeShownPanel);

    // Save and Delete look for the shown panel in this order.
    m_printers = new PrinterPanel(*m_session, m_messages, this);
    addWorkPanel(m_printers, printers, 1995, 1575, 6990, 1860);
    m_terminal = new TerminalPanel(*m_session, m_messages, this);
    addWorkPanel(m_terminal, terminals, 1860, 225, 7410, 4620);
    addWorkPanel(new ScalePanel(*m_session, m_messages, this), scale, 3345, 660, 4500, 3495);
    addWorkPanel(new ProximityPanel(*m_session, m_messages, this), proximity, 3345, 660, 4500,
                 2655);
    addWorkPanel(new CashLinkPanel(*m_session, m_messages, this), cash, 2040, 1395, 6990, 2025);
    addWorkPanel(new HistoryPanel(*m_session, m_messages, this), history, 1860, 225, 7410, 4620);

    m_connection = new ConnectionPanel(*m_session, m_messages, this);
    Twips::place(m_connection, 2145, 1170, 6900, 2190);
    m_connection->attachConfirmButton(m_cmdSiguiente);
    connect(m_connection, &ConnectionPanel::confirmed, this, &MainWindow::unlockNavigation);

    m_access = new AccessPanel(m_messages, this);
    Twips::place(m_access, 90, 60, 9360, 5565);
    // Focus must never fall to "Salir" on its own: one more Enter would end
    // the program.
    connect(m_access, &AccessPanel::accepted, m_connection, &ConnectionPanel::focusFirstField);
    connect(m_access, &AccessPanel::accepted, this, &MainWindow::offerRepairIfDue);

    // While locked, an Alt letter must neither press a button behind the
    // panel ("Salir" among them) nor be typed into the password or a field.
    for (QPushButton *button : m_navigation)
        button->installEventFilter(this);
    m_exit->installEventFilter(this);
    QApplication::instance()->installEventFilter(this);

    m_waiting = new QLabel(QStringLiteral("Esperando al servidor SQL... (Esc: cancelar)"), this);
    m_waiting->setObjectName(QStringLiteral("lbEsperando"));
    Twips::place(m_waiting, 1860, 0, 7410, 225);
    m_waiting->hide();
    connect(&m_session->catalogue, &CatalogueLink::userWaitChanged, this, &MainWindow::showWaiting);

    new SheetExport(
        options, m_messages, [this] { return !locked(); }, this);
}

MainWindow::~MainWindow()
{
    // Before the panels go: the filter asks them whether they are shown.
    QApplication::instance()->removeEventFilter(this);
}

bool MainWindow::locked() const
{
    return !m_access->isHidden() || !m_connection->isHidden();
}

void MainWindow::showWaiting(bool waiting)
{
    m_waiting->setVisible(waiting);
    if (waiting)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool MainWindow::isUserInput(QObject *watched, QEvent *event) const
{
    if (!ModalInput::isInput(event->type()))
        return false;
    // A click is caught on its way through the window: the widget under it
    // would have taken the focus before any filter of its own ran.
    if (watched->isWindowType())
        return watched == static_cast<QObject *>(windowHandle());
    const auto *widget = qobject_cast<QWidget *>(watched);
    return widget && widget->window() == this;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Waiting for the server: what is typed or clicked now would act on a
    // screen the answer is about to change. Escape gives the wait up.
    if (m_session->catalogue.userWaiting() && isUserInput(watched, event)) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            m_session->catalogue.cancelUserWait();
        return true;
    }
    if (!locked())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Shortcut && (watched == m_exit || m_navigation.contains(watched)))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // Alt with a letter only: Alt+Down still opens a list.
        if (key->modifiers() & Qt::AltModifier && !key->text().isEmpty() && widget &&
            widget->window() == this)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

QPushButton *MainWindow::addButton(const QString &name, const QString &caption, int left, int top)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    Twips::place(button, left, top, kNavigationWidth, kButtonHeight);
    return button;
}

void MainWindow::addWorkPanel(WorkPanel *panel, QPushButton *navigation, int left, int top,
                              int width, int height)
{
    Twips::place(panel, left, top, width, height);
    panel->hide();
    panel->attachCommands(m_cmdGuardar, m_cmdEliminar);
    // Back on the button that opened it, never on "Salir".
    connect(panel, &WorkPanel::dismissed, navigation, [navigation] { navigation->setFocus(); });
    m_panels.push_back({panel, navigation, left, top});
    connect(navigation, &QPushButton::clicked, this, [this, panel] { navigate(panel); });
}

Outcome MainWindow::start()
{
    setWindowTitle(kTitle + QLatin1Char(' ') + AccessPanel::kVersion);
    m_access->move(Twips::point(this, 90, 60));
    m_access->show();
    m_access->raise();
    m_access->focusPassword();
    placePanels();
    m_connection->loadEngineTypes();

    StartupResult result;
    StartupSequence sequence(*m_session, m_messages);
    // The first start on a new system database imports the whole printer
    // list; a large one takes long enough to deserve a progress bar.
    std::unique_ptr<QProgressDialog> progress;
    sequence.setImportProgress([this, &progress](qint64 done, qint64 total) {
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(
                QStringLiteral("Importando las impresoras compatibles..."), QString(), 0, 0, this);
            progress->setWindowTitle(MessagePath::defaultTitle());
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setCancelButton(nullptr);
            progress->setMinimumDuration(500);
        }
        progress->setMaximum(int(qMin<qint64>(total, INT_MAX)));
        progress->setValue(int(qMin<qint64>(done, INT_MAX)));
    });
    const Outcome outcome = sequence.run(result, StartupSequence::CatalogueLogin::Later);
    progress.reset();
    if (outcome == Outcome::EndProgram)
        return outcome;
    // The password needs no catalogue: the window takes keys while the
    // login goes on, and a failure is told once the password is in.
    MainConnection(*m_session, m_messages)
        .openCatalogueLater([this](const std::optional<DbError> &failure) {
            // A test the user started meanwhile tells its own outcome.
            if (failure && !m_session->catalogue.userWaiting())
                m_startFailure = failure;
            offerRepairIfDue();
        });
    m_printers->cargarCmbTipo();
    m_terminal->loadLanguages();
    m_connection->showStored(result.shown);
    m_connection->showFoundServers(result.servers);
    m_connection->move(Twips::point(this, 2145, 1170));
    return Outcome::Continue;
}

void MainWindow::offerRepairIfDue()
{
    if (!m_startFailure || !m_access->isHidden())
        return;
    const DbError failure = *std::exchange(m_startFailure, std::nullopt);
    if (MainConnection(*m_session, m_messages).offerRepair(failure) == Outcome::EndProgram)
        Q_EMIT programEndRequested();
}

void MainWindow::placePanels()
{
    for (const Placement &placement : m_panels) {
        placement.panel->move(Twips::point(this, placement.left, placement.top));
        placement.panel->hide();
        placement.navigation->setEnabled(false);
    }
    m_cmdGuardar->hide();
    m_cmdEliminar->hide();
}

void MainWindow::unlockNavigation()
{
    m_cmdSiguiente->hide();
    for (const Placement &placement : m_panels)
        placement.navigation->setEnabled(true);
    m_navigation.first()->setFocus();
}

void MainWindow::navigate(WorkPanel *panel)
{
    WorkPanel *shown = shownPanel();
    // Taken before the edits are settled: a save empties the panel.
    const std::optional<RecordRef> record = shown ? shown->historyRecord() : std::nullopt;
    if (shown && !shown->settleEdits())
        return;
    // What others changed meanwhile goes into the history before the panel
    // reads the record, so an undo never rests on a stale picture.
    if (m_session->main)
        OutsideChanges::catchUp(*m_session->main, m_messages);
    panel->reset();
    panel->follow(record);
    for (const Placement &placement : m_panels)
        placement.panel->setVisible(placement.panel == panel);
    m_connection->hide();
    m_cmdGuardar->show();
    m_cmdEliminar->show();
    if (QWidget *field = panel->firstField())
        field->setFocus();
}

WorkPanel *MainWindow::shownPanel() const
{
    for (const Placement &placement : m_panels) {
        if (!placement.panel->isHidden())
            return placement.panel;
    }
    return nullptr;
}

void MainWindow::saveShownPanel()
{
    WorkPanel *panel = shownPanel();
    if (panel && panel->takesSave())
        panel->save();
}

void MainWindow::removeShownPanel()
{
    WorkPanel *panel = shownPanel();
    if (panel && panel->takesDelete())
        panel->remove();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without a window manager nothing gives a new window the keyboard: the
    // first keys at the till would be lost.
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // "Salir", Escape in a key field and the close box all end here.
    WorkPanel *panel = shownPanel();
    if (panel && !panel->settleEdits()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool MainWindow::focusNextPrevChild(bool next)
{
    // While locked, Tab must not reach the controls under the access panel.
    if (!m_access->isHidden())
        return cycleFocus(tabStopsIn(m_access), next);
    // While connecting, the connection panel's own order holds.
    if (!m_connection->isHidden())
        return QWidget::focusNextPrevChild(next);
    // Working: the shown panel's fields, Save and Delete, then its own
    // navigation button, the others and "Salir", and round again. Nothing
    // the program does by itself lands the focus on "Salir"; only the user's
    // Tab gets there.
    QList<QWidget *> ring;
    QWidget *own = nullptr;
    if (WorkPanel *panel = shownPanel()) {
        const QList<QWidget *> after = panel->stopsAfterCommands();
        for (QWidget *stop : tabStopsIn(panel)) {
            if (!after.contains(stop))
                ring << stop;
        }
        ring << m_cmdGuardar << m_cmdEliminar << after;
        own = navigationOf(panel);
        ring << own;
    }
    for (QPushButton *button : m_navigation) {
        if (button != own)
            ring << button;
    }
    ring << m_exit;
    return cycleFocus(ring, next);
}

QList<QWidget *> MainWindow::tabStopsIn(QWidget *area) const
{
    QList<QWidget *> stops;
    for (QWidget *widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        if (area->isAncestorOf(widget))
            stops << widget;
    }
    return stops;
}

QPushButton *MainWindow::navigationOf(const WorkPanel *panel) const
{
    for (const Placement &placement : m_panels) {
        if (placement.panel == panel)
            return placement.navigation;
    }
    return nullptr;
}

bool MainWindow::cycleFocus(const QList<QWidget *> &candidates, bool next)
{
    QList<QWidget *> ring;
    for (QWidget *widget : candidates) {
        if (widget->isVisible() && widget->isEnabled() && widget->focusPolicy() & Qt::TabFocus)
            ring << widget;
    }
    if (ring.isEmpty())
        return false;
    const qsizetype at = ring.indexOf(focusWidget());
    const qsizetype size = ring.size();
    const qsizetype target = at < 0 ? 0 : (at + (next ? 1 : size - 1)) % size;
    ring[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
