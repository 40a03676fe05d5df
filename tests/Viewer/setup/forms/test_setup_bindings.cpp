// The one binding table behind both setup dialogs: every setting control of either dialog has its
// binding and every binding its control, and a setting both dialogs offer is stored alike by both
// (the one text they store differently aside, which is checked on its own).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <memory>

#include "Viewer/setup/forms/SetupBindings.h"
#include "Viewer/setup/forms/UserPage.h"
#include "Viewer/setup/forms/frmCalvoraSetup.h"
#include "Viewer/setup/forms/frmSetup.h"
#include "tests/Viewer/setup/forms/SetupObjects.h"

namespace {

using setupbind::Via;

// The controls that edit no single setting: the colour list (twelve colours), the database kind
// and source (converted or checked on their own) and the device table's file.
const QSet<QString> kUnbound{"cboColor", "cboDBType", "txtDBSource", "txtDeviceListFile"};

class Bindings : public ::testing::Test, protected testsupport::SetupObjects {
protected:
    Bindings() { gUserList->SetClass(3); }
    ~Bindings() override {
        setup.reset();
        full.reset();
    }
    template <class Dialog>
    std::unique_ptr<Dialog> Open() {
        typename Dialog::Ports ports = Dialog::RealPorts();
        ports.host = {};
        auto dlg = std::make_unique<Dialog>(nullptr, std::move(ports));
        dlg->Prepare();
        dlg->show();
        return dlg;
    }
    // Every list, check box and text box of a dialog's settings, by object name.
    static QSet<QString> SettingControls(QWidget* dlg) {
        QSet<QString> names;
        for (QWidget* w : dlg->findChildren<QWidget*>()) {
            if (qobject_cast<QComboBox*>(w) == nullptr && qobject_cast<QCheckBox*>(w) == nullptr &&
                qobject_cast<QLineEdit*>(w) == nullptr)
                continue;
            // The user page writes at once through the user list; a list's own editor has no name.
            bool bUserPage = false;
            for (QWidget* p = w; p != nullptr; p = p->parentWidget())
                bUserPage = bUserPage || qobject_cast<UserPage*>(p);
            if (!bUserPage && !w->objectName().isEmpty()) names << w->objectName();
        }
        return names;
    }

    std::unique_ptr<frmCalvoraSetup> setup;
    std::unique_ptr<frmSetup> full;
};

TEST_F(Bindings, EveryControlHasOneBindingAndEveryBindingAControl) {
    setup = Open<frmCalvoraSetup>();
    full = Open<frmSetup>();
    const QSet<QString> inSetup = SettingControls(setup.get());
    const QSet<QString> inFull = SettingControls(full.get());
    for (const QString& sName : inSetup + inFull)
        if (!kUnbound.contains(sName)) {
            EXPECT_NE(setupbind::Find(sName), nullptr) << sName.toStdString();
        }
    QSet<QString> seen;
    for (const setupbind::Binding& b : setupbind::Table()) {
        const QString sName = QString::fromLatin1(b.control);
        EXPECT_FALSE(seen.contains(sName)) << "bound twice: " << b.control;
        seen << sName;
        EXPECT_TRUE(inSetup.contains(sName) || inFull.contains(sName)) << "no control: " << b.control;
        EXPECT_EQ(b.number.get != nullptr, b.via != Via::kText && b.via != Via::kFolder) << b.control;
        // A shared list offers the same entries first in both dialogs.
        auto* a = setup->findChild<QComboBox*>(sName);
        auto* f = full->findChild<QComboBox*>(sName);
        if (a == nullptr || f == nullptr) continue;
        ASSERT_LE(a->count(), f->count()) << b.control;
        for (int i = 0; i < a->count(); ++i) {
            EXPECT_EQ(a->itemText(i), f->itemText(i)) << b.control << " " << i;
            EXPECT_EQ(a->itemData(i), f->itemData(i)) << b.control << " " << i;
        }
    }
}

// Each setting both dialogs offer, changed in the same way in each, is stored the same.
TEST_F(Bindings, ASharedSettingIsStoredAlikeByBothDialogs) {
    int nShared = 0;
    for (const setupbind::Binding& b : setupbind::Table()) {
        if (b.via == Via::kText || b.via == Via::kFolder) continue;
        const QString sName = QString::fromLatin1(b.control);
        // The alarm sound is not made here.
        const std::optional<int32_t> nBefore = b.number.get();
        if (!nBefore) continue;
        std::optional<int32_t> stored[2];
        for (int d = 0; d < 2; ++d) {
            b.number.set(*nBefore);
            std::unique_ptr<SetupDialog> dlg;
            if (d == 0) {
                dlg = Open<frmCalvoraSetup>();
            } else {
                dlg = Open<frmSetup>();
            }
            QWidget* w = dlg->findChild<QWidget*>(sName);
            if (w == nullptr) break;
            if (auto* chk = qobject_cast<QCheckBox*>(w)) {
                chk->setChecked(!chk->isChecked());
            } else {
                auto* cbo = qobject_cast<QComboBox*>(w);
                ASSERT_NE(cbo, nullptr) << b.control;
                // The second entry of the shorter list; the first when the second is shown.
                cbo->setCurrentIndex(cbo->currentIndex() == 1 ? 0 : 1);
            }
            dlg->cmdOK_Click();
            ASSERT_TRUE(dlg->bOK) << b.control;
            stored[d] = b.number.get();
        }
        b.number.set(*nBefore);
        if (!stored[1]) continue;
        ++nShared;
        EXPECT_EQ(stored[0], stored[1]) << b.control;
        EXPECT_NE(stored[0], nBefore) << b.control;
    }
    EXPECT_GE(nShared, 20);
}

// The hospital: the setup dialog stores it trimmed, the full dialog as its field check left it.
TEST_F(Bindings, TheHospitalIsTrimmedOnlyByTheSetupDialog) {
    gUserList->SetClass(1);
    for (const bool bFull : {false, true}) {
        gAppEx->sOrganize = " St. Mary's ";
        std::unique_ptr<SetupDialog> dlg;
        if (bFull) {
            dlg = Open<frmSetup>();
        } else {
            dlg = Open<frmCalvoraSetup>();
        }
        // Its page disabled below class 2, the field check passes it by.
        dlg->cmdOK_Click();
        EXPECT_EQ(gAppEx->sOrganize, bFull ? " St. Mary's " : "St. Mary's") << bFull;
    }
}

}  // namespace
