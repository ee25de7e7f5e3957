#include "gui/widgets/ProfileList.h"

#include <QTest>

// The sending-profile list: each entry carries its number, and a stored
// profile the suite no longer lists shows as unknown until it is dropped.
class TestProfileList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listedProfileIsChosenByNumber();
    void unknownProfileShowsUntilDropped();
    void listReadAgainKeepsTheProfileShown();
};

namespace {

const QList<SendingProfile> kProfiles{{1, "Cocina"}, {12, "2ª planta"}};

} // namespace

void TestProfileList::listedProfileIsChosenByNumber()
{
    ProfileList list(nullptr);
    list.setProfiles(kProfiles);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.chosen(), 0);
    list.showProfile(12);
    QCOMPARE(list.currentIndex(), 2);
    QCOMPARE(list.chosen(), 12);
    // "Ninguno" leaves the choice as it is.
    list.showProfile(0);
    QCOMPARE(list.chosen(), 12);
}

void TestProfileList::unknownProfileShowsUntilDropped()
{
    ProfileList list(nullptr);
    list.setProfiles(kProfiles);
    list.showProfile(7);
    QCOMPARE(list.count(), 4);
    QCOMPARE(list.chosen(), 7);
    list.dropUnknown();
    QCOMPARE(list.count(), 3);
    QVERIFY(list.findData(qint64(7)) < 0);
}

void TestProfileList::listReadAgainKeepsTheProfileShown()
{
    ProfileList list(nullptr);
    list.setProfiles(kProfiles);
    list.showProfile(12);
    list.setProfiles({{12, "Sala"}});
    QCOMPARE(list.chosen(), 12);
    // Gone from the list read again: kept, as unknown.
    list.setProfiles({});
    QCOMPARE(list.chosen(), 12);
    QCOMPARE(list.count(), 2);
}

QTEST_MAIN(TestProfileList)
#include "tst_profilelist.moc"
