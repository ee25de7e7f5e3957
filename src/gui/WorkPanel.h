#pragma once

#include <QGroupBox>

class QPushButton;

// A configuration panel of the work area. The window's navigation, Save and
// Delete talk to every panel through this face, so a panel plugs in without
// the window knowing its fields.
class WorkPanel : public QGroupBox
{
    Q_OBJECT
public:
    WorkPanel(const QString &name, const QString &caption, QWidget *parent);

    // Run by its navigation button before the panel is shown: empty the fields,
    // refill the fixed lists, load what the panel shows.
    virtual void reset() {}
    // Where the focus goes once the panel is shown; nullptr leaves it.
    virtual QWidget *firstField() const { return nullptr; }

    // Whether Save and Delete act on this panel while it is shown.
    virtual bool takesSave() const { return false; }
    virtual bool takesDelete() const { return false; }
    virtual void save() {}
    virtual void remove() {}

    // The window's Save and Delete buttons: a panel enables them to match
    // what it shows, and may send the focus to Save.
    void attachCommands(QPushButton *save, QPushButton *remove);

Q_SIGNALS:
    // The panel closed itself with a button of its own; the focus it had
    // must land somewhere safe.
    void dismissed();

protected:
    QPushButton *saveButton() const { return m_save; }
    QPushButton *removeButton() const { return m_remove; }
    void enableCommands(bool save, bool remove);

private:
    QPushButton *m_save = nullptr;
    QPushButton *m_remove = nullptr;
};
