// The download dialog over fake links: its rows, ticks and progress as the flow fills them, the
// buttons during a fetch, and a picture of it during a transfer (CALVORA_SHOT_DIR keeps a copy).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "Viewer/link/forms/frmDownload.h"
#include "common/platform/Paths.h"
#include "tests/Viewer/link/DownWorld.h"
#include "tests/support/DownFrameBuilder.h"
#include "tests/support/ScopedLocale.h"

namespace {

class DownloadDialog : public downtest::DownWorld {
protected:
    // The dialog over fake links, shown without its modal loop.
    void Open() {
        attr->nCommProtocol = 1;
        auto s = std::make_unique<downtest::FakeSerial>(timeline);
        auto t = std::make_unique<downtest::FakeTcp>(timeline);
        serial = s.get();
        tcp = t.get();
        tcp->end.memory = &memory;
        downlink::Ports p;
        p.serial = std::move(s);
        p.tcp = std::move(t);
        p.makeTimer = [this] { return std::make_unique<downtest::FakeTimer>(timeline); };
        dlg = std::make_unique<frmDownload>(nullptr, std::move(p));
        dlg->Prepare();
        dlg->show();
        timeline.Run(20);
    }
    [[nodiscard]] QStringList Column(int c) const {
        QStringList out;
        for (int i = 0; i < dlg->lsvFile->topLevelItemCount(); ++i)
            out << dlg->lsvFile->topLevelItem(i)->text(c);
        return out;
    }
    void TearDown() override {
        dlg.reset();
        DownWorld::TearDown();
    }

    std::unique_ptr<frmDownload> dlg;
};

// The folder box shows where the files land, not the stored Windows form, which stays as it is.
TEST_F(DownloadDialog, TheFolderBoxShowsTheFolderOnDisk) {
    attr->sDownloadPath = QStringLiteral("C:\\fmDown");
    Open();
    EXPECT_EQ(dlg->txtFilePath->text(), dlg->Flow().DownloadFolder());
    EXPECT_EQ(dlg->txtFilePath->text(), platform::MapWindowsPath(QStringLiteral("C:\\fmDown")));
    EXPECT_FALSE(dlg->txtFilePath->text().contains(u'\\'));
    EXPECT_EQ(attr->sDownloadPath, QStringLiteral("C:\\fmDown"));
}

TEST_F(DownloadDialog, AMonitorListOf300EntriesShowsAtMost256Rows) {
    Open();
    tcp->end.memory = nullptr;  // the test sends the monitor's replies itself
    std::vector<testsupport::DownEntry> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back(testsupport::Entry(i % 255 + 1, QStringLiteral("P%1").arg(i), 10));
    tcp->MonitorConnects();
    timeline.Run(5);
    tcp->end.Deliver(testsupport::DownInitReply(0x80));
    timeline.Run(20);
    for (const QByteArray& f : testsupport::DownListFrames(entries)) {
        tcp->end.Deliver(f);
        timeline.Run(20);
    }
    ASSERT_EQ(dlg->Flow().nDownloadFlow(), clsDownSession::kListShown);
    EXPECT_EQ(dlg->lsvFile->topLevelItemCount(), 256);
    EXPECT_EQ(Column(7).last(), "255");
    EXPECT_TRUE(dlg->lsvFile->isColumnHidden(7));
}

TEST_F(DownloadDialog, RowsTicksAndProgressFollowTheFlow) {
    const testsupport::ScopedLocale de("de_DE.UTF-8");
    Offer({3000, 500, 2048}, 2);
    Open();
    EXPECT_FALSE(dlg->cmdDownload->isEnabled());
    EXPECT_TRUE(dlg->cmdCancel->isEnabled());
    tcp->MonitorConnects();
    timeline.Run(200);
    ASSERT_EQ(dlg->Flow().nDownloadFlow(), clsDownSession::kListShown);
    EXPECT_EQ(Column(1), (QStringList{"ID1", "ID2"}));
    EXPECT_EQ(Column(4), (QStringList{"2,93K", "500"}));
    EXPECT_EQ(Column(5), (QStringList{"Yes", "Yes"}));
    EXPECT_TRUE(dlg->cmdDownload->isEnabled());
    // All files, the second one unticked by the user: the third (old) one is not ticked.
    dlg->cboFileType->setCurrentIndex(1);
    ASSERT_EQ(dlg->lsvFile->topLevelItemCount(), 3);
    dlg->lsvFile->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dlg->lsvFile->topLevelItem(2)->checkState(0), Qt::Unchecked);
    dlg->cmdDownload->click();
    EXPECT_FALSE(dlg->cmdCancel->isEnabled());
    EXPECT_EQ(dlg->cmdDownload->text(), "Stop");
    // The file of three frames after its first and its second.
    QStringList seen;
    for (int i = 0; i < 200 && Column(6).first() != "68,3%"; ++i) {
        timeline.Run(1);
        if (seen.isEmpty() || seen.last() != Column(6).first()) seen << Column(6).first();
    }
    EXPECT_EQ(seen, (QStringList{"", "34,1%", "68,3%"}));
    const QImage shot = dlg->grab().toImage();
    EXPECT_TRUE(shot.save(env.Root() + "/frmDownload.png"));
    if (qEnvironmentVariableIsSet("CALVORA_SHOT_DIR"))
        shot.save(qEnvironmentVariable("CALVORA_SHOT_DIR") + "/frmDownload.png");
    timeline.Run(1000);
    EXPECT_EQ(Column(6), (QStringList{"100,0%", "", ""}));
    EXPECT_EQ(dlg->GetDownFiles().size(), 1);
    EXPECT_TRUE(dlg->cmdCancel->isEnabled());
    EXPECT_FALSE(dlg->cmdDownload->isEnabled());
    dlg->cmdCancel->click();
    EXPECT_TRUE(dlg->Closed());
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "nDownLoadFileType", ""), "1");
}

}  // namespace
