#pragma once
// What the setup dialogs' tests run on: a test environment with the shipped language, a fake clock,
// the real settings objects, a user list and an embedded database, each set as its global and
// cleared again in the reverse order.
#include <memory>

#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "tests/support/ChartSettings.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace testsupport {

struct SetupObjects {
    SetupObjects() {
        gAppEx = &app;
        app.Language_Init();
        database = std::make_unique<clsDB>();
        gDB = database.get();
        users = std::make_unique<cltUser>();
        gUserList = users.get();
        prn = std::make_unique<clsPrnAttr>();
        gPrnAttr = prn.get();
        examAttr = std::make_unique<clsExamInfoAttr>();
        gExamInfoAttr = examAttr.get();
        rpt1 = std::make_unique<clsRpt1Attr>();
        gRpt1Attr = rpt1.get();
    }
    ~SetupObjects() {
        gRpt1Attr = nullptr;
        gExamInfoAttr = nullptr;
        gPrnAttr = nullptr;
        gUserList = nullptr;
        users.reset();
        gDB = nullptr;
        database.reset();
        gAppEx = nullptr;
    }
    SetupObjects(const SetupObjects&) = delete;
    SetupObjects& operator=(const SetupObjects&) = delete;

    TestEnv env{true};
    FakeClock clock{QDateTime(QDate(2024, 6, 2), QTime(10, 0, 0))};
    ScopedLang lang{ScopedLang::Shipped{}};
    clsAppEx app;
    ChartSettings settings;
    std::unique_ptr<clsDB> database;
    std::unique_ptr<cltUser> users;
    std::unique_ptr<clsPrnAttr> prn;
    std::unique_ptr<clsExamInfoAttr> examAttr;
    std::unique_ptr<clsRpt1Attr> rpt1;
};

}  // namespace testsupport
