#pragma once
// A trace object bound to a fresh set of stores in a temporary folder, with a fake clock, the
// language texts the readers use, and helpers to look at what a load left in the stores.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "Viewer/recording/TrcHead.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "tests/Viewer/recording/FileTestHelpers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"

class TraceTest : public ::testing::Test {
protected:
    testsupport::TestEnv env;
    testsupport::FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 3, 59))};
    // Tests lower the caps; the texts are the readers' own.
    const testsupport::ScopedGlobal<std::vector<QString>> keepLang{gLangStr};
    const testsupport::ScopedGlobal<int32_t> keepMaxDot{conMaxCTGDot}, keepMaxEvent{conMaxEventCount};
    std::unique_ptr<clsCTG> ctg;
    std::unique_ptr<clsEventList> events;
    clsExamInfo exam;
    clsTrc trc;

    void SetUp() override {
        gLangStr.assign(1000, QString());
        gLangStr[343] = QStringLiteral("Record start");
        gLangStr[340] = QStringLiteral("Monitor mark");
        gLangStr[322] = QStringLiteral("Fetal movement");
        gLangStr[342] = QStringLiteral("Mark 4");
        Bind();
    }
    // New stores at the current capacities (tests lower the caps before calling it again).
    void Bind() {
        ctg = std::make_unique<clsCTG>();
        events = std::make_unique<clsEventList>();
        trc.SetCTG(*ctg);
        trc.SetEventList(*events);
        trc.SetExamInfo(exam);
    }
    [[nodiscard]] QString Path(const QString& name) const { return env.DataDir() + u'/' + name; }
    // Writes the bytes as a file and loads it.
    bool Load(const QByteArray& bytes, const QString& name = QStringLiteral("t.trc")) {
        testsupport::WriteFile(Path(name), bytes);
        trc.SetFileName(Path(name));
        return trc.LoadFile(false);
    }
    // Channel c of the store as bytes.
    [[nodiscard]] QByteArray Channel(int c) const {
        const int n = ctg->Count();
        std::array<QByteArray, 6> b;
        for (auto& x : b) x.resize(n);
        auto p = [&](int i) { return reinterpret_cast<uint8_t*>(b[static_cast<size_t>(i)].data()); };
        if (n > 0) ctg->GetBuf(p(0), p(1), p(2), p(3), p(4), p(5), n, 0);
        return b[static_cast<size_t>(c)];
    }
    struct Mark {
        int32_t nID = 0;
        vb::Date tTime = 0;
        int32_t nDotPtr = 0;
        QString sText;
    };
    [[nodiscard]] Mark Event(int i) const {
        Mark m;
        events->GetData(i, m.nID, m.tTime, m.nDotPtr, m.sText);
        return m;
    }
    static QString Log() { return recordingtest::ErrorLogText(); }
    // Nothing of a refused file is left: empty stores and the head of a new object.
    void ExpectNothingLoaded() const {
        EXPECT_EQ(ctg->Count(), 0);
        EXPECT_EQ(events->Count(), 0);
        EXPECT_EQ(trc.Head().Bytes(), trc::DefaultHead().Bytes());
        EXPECT_FALSE(ctg->bSaveFlag);
        EXPECT_FALSE(events->bSaveFlag);
    }
    // Stores holding something, to see that a refused load clears them.
    void FillStores() {
        for (int i = 0; i < 10; ++i) ctg->AddData(1, 2, 3, 4, 5, 6);
        events->AddData(clsEventList::kMarkText, 45000.0, 1, QStringLiteral("old"));
    }
};

// A 60-character event text as the store returns it.
inline QString Text60(const QString& s) {
    return s.leftJustified(60, u' ', true);
}
