/*
 * Hosts one work panel in a test window whose Save and Delete buttons act as the main window's, on
 * a session whose main connection is the configured system database. adopt must come before open
 * or any button click, since both use the panel pointer it sets. The free functions drive combo
 * boxes with keystrokes as a user would.
 */
#include "PanelHost.h"

#include "ConfiguredSystem.h"
#include "Controls.h"
#include "gui/WorkPanel.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

PanelHost::PanelHost()
    : session(site.options()), m_window(std::make_unique<QWidget>()),
      m_save(new QPushButton(QStringLiteral("Guardar"), m_window.get())),
      m_delete(new QPushButton(QStringLiteral("Eliminar"), m_window.get()))
{
    // The session was built from the site's options in the initializer list; site is declared
    // before session, so it already exists.
    session.main = openConfiguredSystem(site);
    session.systemConnectionString = SiteFixture::systemConnectionString();
    m_window->resize(900, 600);
    m_save->setObjectName(QStringLiteral("cmdGuardar"));
    m_delete->setObjectName(QStringLiteral("cmdEliminar"));
    m_save->move(20, 540);
    m_delete->move(200, 540);
    QObject::connect(m_save, &QPushButton::clicked, m_window.get(), [this] {
        // A click reaches the panel only when the panel takes that command, as the main window's
        // dispatch does.
        if (m_panel->takesSave())
            m_panel->save();
    });
    QObject::connect(m_delete, &QPushButton::clicked, m_window.get(), [this] {
        if (m_panel->takesDelete())
            m_panel->remove();
    });
}

PanelHost::~PanelHost()
{
    // The window goes before any member does, messages included.
    m_window.reset();
}

void PanelHost::adopt(WorkPanel *panel)
{
    m_panel = panel;
    panel->attachCommands(m_save, m_delete);
    panel->move(0, 0);
    // The panel stays hidden until open shows it, as a navigation click would.
    panel->hide();
    m_window->show();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qFatal("the panel's window did not become active");
}

void PanelHost::open()
{
    m_panel->reset();
    m_panel->show();
    if (QWidget *field = m_panel->firstField())
        field->setFocus();
}

bool pick(QComboBox *list, const QString &entry)
{
    const int wanted = list->findText(entry, Qt::MatchExactly);
    if (wanted < 0)
        return false;
    list->setFocus();
    // Each arrow key moves one entry, so going from index 0 to 3 takes three Down presses; the
    // closing text check confirms the result.
    while (list->currentIndex() < wanted)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > wanted)
        QTest::keyClick(list, Qt::Key_Up);
    return list->currentText() == entry;
}

bool pickAll(const QWidget *window, const QStringList &lists, const QStringList &entries)
{
    for (int i = 0; i < lists.size(); ++i) {
        // Lists and entries pair by index, so entries needs at least as many items as lists;
        // picking stops at the first list lacking its entry.
        if (!pick(control<QComboBox>(window, lists[i]), entries[i]))
            return false;
    }
    return true;
}

QStringList currentTexts(const QWidget *window, const QStringList &lists)
{
    QStringList texts;
    for (const QString &name : lists)
        texts << control<QComboBox>(window, name)->currentText();
    return texts;
}
