#pragma once

#include <QObject>
#include <QString>
#include <optional>

class MessagePath;
class QCheckBox;
class QLineEdit;
class QWidget;
struct TerminalRecord;

// What a terminal is linked with: Cashconnect, through the folder of its
// link file, and the proximity control. The controls are children of host,
// laid out as on the terminal panel.
class LinkOptions : public QObject
{
    Q_OBJECT
public:
    LinkOptions(MessagePath &messages, QWidget *host);

    QLineEdit *pathField() const { return m_txtCash; }
    void clear();
    void show(const TerminalRecord &record);
    // The folder to store, as the suite writes it; stored, the folder as
    // loaded. A folder stored longer by another program stays as it is
    // until the user changes it; a longer one typed is told, the field takes
    // the focus, and there is nothing to store.
    std::optional<QString> pathToStore(const std::optional<QString> &stored);
    void fill(TerminalRecord &record) const;

Q_SIGNALS:
    // Enter in the folder.
    void pathEntered();

private:
    MessagePath &m_messages;
    QCheckBox *m_chkCash;
    QCheckBox *m_checkProxi;
    QLineEdit *m_txtCash;
};
