// Remembered entry lists: load, move to the top, the oldest dropped, stale keys cleared.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>

#include "Viewer/framework/forms/clsAutoRemember.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TestEnv.h"

namespace {

// The application name the lists are stored under. The last test relies on it staying the same
// when the program runs under another executable name.
const QString kApp = QStringLiteral("Calvora");

// Writes numbered settings, lets clsAutoRemember load them into a combo box and add an entry, then
// compares the box with what was stored. Index 0 is the newest entry. Store and Stored go to the
// settings directly, so a mistake in the class cannot hide behind its own loading code.
class Remember : public ::testing::Test {
protected:
    // Empty values are written too and keep their number: A, "", B become Doctor0, Doctor1 and
    // Doctor2, with Doctor1 empty.
    void Store(const QStringList& values) {
        for (int i = 0; i < values.size(); ++i)
            mdlFunLib::MySaveSetting(kApp, QStringLiteral("Doctor"), QStringLiteral("Doctor%1").arg(i),
                                     values[i]);
    }
    // The stored keys Doctor0.. in order, as far as they exist.
    QStringList Stored() const {
        QStringList out;
        for (int i = 0; i < 20; ++i) {
            const QString v = mdlFunLib::MyGetSetting(
                kApp, QStringLiteral("Doctor"), QStringLiteral("Doctor%1").arg(i), QStringLiteral("<none>"));
            if (v == QStringLiteral("<none>")) break;
            out << v;
        }
        return out;
    }
    static QStringList Items(const QComboBox& cbo) {
        QStringList out;
        for (int i = 0; i < cbo.count(); ++i) out << cbo.itemText(i);
        return out;
    }
    // Init comes first because it names the list that LoadList then reads.
    void Load() {
        list.Init(QStringLiteral("Doctor"));
        list.LoadList(&cbo);
    }

    testsupport::TestEnv env;
    clsAutoRemember list;
    QComboBox cbo;
};

TEST_F(Remember, EmptyKeysAreSkippedAndANewEntryGoesFirst) {
    Store({QStringLiteral("A"), QString(), QStringLiteral("B")});
    cbo.setEditable(true);
    Load();
    EXPECT_EQ(Items(cbo), (QStringList{"A", "B"}));
    cbo.setEditText(QStringLiteral("C"));
    // With an empty text argument the entry is taken from the box's edit field, here "C".
    list.AutoRemember(&cbo, QString());
    EXPECT_EQ(Items(cbo), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(Stored(), (QStringList{"C", "A", "B"}));
}

TEST_F(Remember, TheEleventhEntryDropsTheOldest) {
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten << QStringLiteral("E%1").arg(i);
    Store(ten);
    Load();
    list.AutoRemember(&cbo, QStringLiteral("New"));
    // Ten entries E0 to E9 are stored. "New" takes place 0, E0 to E8 move down one, and E9 in the
    // last place falls out.
    QStringList expected = QStringList{QStringLiteral("New")} + ten.mid(0, 9);
    EXPECT_EQ(Items(cbo), expected);
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(cbo.count(), conAutoRememberCount);
}

TEST_F(Remember, AKnownEntryMovesToTheTopAndIsSelected) {
    Store({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    Load();
    // "C" moves from place 2 to 0, A and B shift down by one, and D keeps its place. The count
    // stays at four because the old position is removed.
    list.AutoRemember(&cbo, QStringLiteral("C"));
    EXPECT_EQ(Items(cbo), (QStringList{"C", "A", "B", "D"}));
    EXPECT_EQ(cbo.currentIndex(), 0);
    EXPECT_EQ(Stored(), (QStringList{"C", "A", "B", "D"}));
    // Another letter case is another entry.
    list.AutoRemember(&cbo, QStringLiteral("a"));
    EXPECT_EQ(Items(cbo), (QStringList{"a", "C", "A", "B", "D"}));
}

TEST_F(Remember, NothingToAddStillRewritesAndClearsKeysBeyondTheList) {
    // The values lie at 0, 2 and 4, with empty keys between them and a stray Doctor12 far beyond.
    // Rewriting closes the gaps to 0, 1 and 2.
    Store({QStringLiteral("A"), QString(), QStringLiteral("B"), QString(), QStringLiteral("C")});
    mdlFunLib::MySaveSetting(kApp, QStringLiteral("Doctor"), QStringLiteral("Doctor12"),
                             QStringLiteral("old"));
    Load();
    list.AutoRemember(&cbo, QString());
    EXPECT_EQ(Items(cbo), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Stored(), (QStringList{"A", "B", "C"}));
    // Counting the keys is what proves the clearing: Stored() stops at the first gap and would
    // miss a Doctor4 or Doctor12 left behind.
    EXPECT_EQ(mdlFunLib::MySettingKeys(kApp, QStringLiteral("Doctor")).size(), 3);
}

TEST_F(Remember, TheGatewayWritesUnderTheViewersName) {
    platform::SetExeName(QStringLiteral("vade"));
    Load();
    list.AutoRemember(&cbo, QStringLiteral("Dr. Weiss"));
    // The executable name is set through a free function and would outlive this fixture, so it is
    // cleared again here for the tests that follow.
    platform::SetExeName(QString());
    EXPECT_EQ(Stored(), (QStringList{"Dr. Weiss"}));
    EXPECT_FALSE(QFile::exists(mdlFunLib::SettingsFile(QStringLiteral("vade"))));
}

}  // namespace
