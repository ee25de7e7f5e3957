#pragma once

#include "terminal/SendingProfile.h"

#include <QComboBox>

// The sending profiles the suite lists, after "Ninguno". Each entry carries
// its profile's number: a description may begin with digits, so the text is
// never read back. A stored profile the suite no longer lists shows as
// unknown while its terminal is shown, so that a save keeps it.
class ProfileList : public QComboBox
{
    Q_OBJECT
public:
    explicit ProfileList(QWidget *parent);

    // cargar_ComboPerfil: a list read again keeps the profile it showed.
    void setProfiles(const QList<SendingProfile> &profiles);
    // Chooses the profile, adding it as unknown when the list lacks it;
    // profile 0 ("Ninguno") leaves the choice as it is.
    void showProfile(qint64 profile);
    void dropUnknown();
    // The chosen profile's number; 0 for "Ninguno" and for none.
    qint64 chosen() const;
};
