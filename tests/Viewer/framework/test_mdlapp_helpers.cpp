// The window, view-count, tag, age and name helpers of mdlApp.
#include <gtest/gtest.h>

#include <QWidget>

#include "Viewer/framework/ViewRegistry.h"
#include "Viewer/framework/mdlApp.h"
#include "common/mdlDefine.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks free functions of mdlApp that the viewer's windows share: source tags, ages, the name
// check, the count of open views and the system menu. Most are plain calls with a table of inputs
// and answers. The name check reads its message from the language table and reports through the
// message box of the test environment. The view count works on a shared list of registered views,
// so a test view must enter and leave that list with its own lifetime.
TEST(DataSourceTag, NamesTheKindOfSource) {
    // Only an exact 1 or 2 has its own tag. The mixed value 3 (1 + 2), 0 and 7 all end at Fil.
    const std::pair<int, const char*> cases[] = {{1, "Dev"}, {2, "Rec"}, {4, "Fil"},
                                                 {0, "Fil"}, {3, "Fil"}, {7, "Fil"}};
    for (const auto& [kind, tag] : cases) EXPECT_EQ(mdlApp::DataSourceTag(kind), tag) << kind;
}

TEST(GetAge, CountsWholeYearsUpToTheBirthday) {
    struct Case {
        int ny, nm, nd, by, bm, bd, age;
    };
    // The birthday itself counts: 5 March 2024 gives 24 and the day before gives 23. Someone born
    // on 29 February is still 22 on 28 February 2023 and turns 23 on 1 March.
    const Case cases[] = {{2024, 3, 5, 2000, 3, 5, 24},   {2024, 3, 4, 2000, 3, 5, 23},
                          {2024, 2, 29, 2000, 3, 1, 23},  {2024, 2, 29, 2000, 2, 29, 24},
                          {2023, 2, 28, 2000, 2, 29, 22}, {2023, 3, 1, 2000, 2, 29, 23},
                          {2024, 12, 31, 2024, 1, 1, 0}};
    // The current date carries 08:30 while the birth date is at midnight; the time of day must not
    // change the age.
    for (const Case& c : cases)
        EXPECT_EQ(mdlApp::GetAge(vb::MakeDate(c.ny, c.nm, c.nd, 8, 30), vb::MakeDate(c.by, c.bm, c.bd)),
                  c.age)
            << c.ny << "-" << c.nm << "-" << c.nd << " born " << c.by << "-" << c.bm << "-" << c.bd;
}

TEST(CheckDisabledChar, RefusesNamesWithForbiddenCharactersWithOneMessage) {
    testsupport::TestEnv env;
    mdlDefine::LoadConst();
    gLangStr[285] = "Names may not contain these characters:";
    EXPECT_TRUE(mdlApp::CheckDisabledChar(""));
    // Umlauts, spaces, brackets, dots and hyphens are allowed in names.
    EXPECT_TRUE(mdlApp::CheckDisabledChar("Maria Müller-Lüdenscheidt (2. Kind)"));
    EXPECT_TRUE(env.msgBox.shown.empty());
    for (const char* bad : {"a/b", "\"x\"", "50%", "a_b", "C:\\x", "*?<>|"}) {
        // Emptied in each round, so a size of 1 proves one message per name, even for a text such
        // as *?<>| made up of forbidden characters.
        env.msgBox.shown.clear();
        EXPECT_FALSE(mdlApp::CheckDisabledChar(bad)) << bad;
        // Stops the test before shown[0] is read from an empty list.
        ASSERT_EQ(env.msgBox.shown.size(), 1u) << bad;
        EXPECT_EQ(env.msgBox.shown[0].sPrompt, gLangStr[285] + "\r\n" + conDisabledChar);
        EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);
        EXPECT_EQ(env.msgBox.shown[0].sTitle, "");
    }
    // The language table is global, so the text is taken out again for later tests.
    gLangStr[285].clear();
}

// The list of views receives the address of this object, so registration is tied to construction
// and destruction. A FakeView must not be copied: the copy would not be registered, yet its
// destructor would unregister it.
class FakeView final : public mdlApp::BedViewPort {
public:
    FakeView(int32_t type, bool visible) : m_type(type), m_visible(visible) { mdlApp::RegisterView(this); }
    ~FakeView() override { mdlApp::UnregisterView(this); }
    [[nodiscard]] bool IsViewVisible() const override { return m_visible; }
    [[nodiscard]] int32_t ViewDataType() const override { return m_type; }
    int32_t m_type;
    bool m_visible;
};

TEST(CountViews, CountsVisibleViewsOfTheAskedKinds) {
    // Holds only if no earlier test has left a visible view registered.
    EXPECT_EQ(mdlApp::CountViews(mdlApp::kDataAll), 0);
    FakeView live(1, true), hiddenLive(1, false), archive(2, true), file(4, true);
    mdlApp::RegisterView(&live);  // a second registration changes nothing
    EXPECT_EQ(mdlApp::CountViews(mdlApp::kDataLive), 1);
    EXPECT_EQ(mdlApp::CountViews(mdlApp::kDataAll), 3);
    // The kinds are bits and can be joined: 2 + 4 matches the archive and the file view but not
    // the live one.
    EXPECT_EQ(mdlApp::CountViews(mdlApp::kDataArchive | mdlApp::kDataFile), 2);
    EXPECT_EQ(mdlApp::CountViews(0), 0);
    // Visibility is asked at each count, so a change needs no new registration.
    hiddenLive.m_visible = true;
    EXPECT_EQ(mdlApp::CountViews(mdlApp::kDataLive), 2);
    {
        // Counted while it lives; its destructor at the closing brace brings the count back from 3
        // to 2.
        FakeView gone(1, true);
        EXPECT_EQ(mdlApp::CountViews(mdlApp::kDataLive), 3);
    }
    EXPECT_EQ(mdlApp::CountViews(mdlApp::kDataLive), 2);
}

TEST(SetSysMenu, RemovesAndRestoresTheSystemMenuAndCloseButton) {
    QWidget w;
    w.show();
    mdlApp::SetSysMenu(&w, false);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowTitleHint);
    // Qt hides a widget when its window flags are set, so SetSysMenu has to show a visible window
    // again. The same holds when the menu is restored.
    EXPECT_TRUE(w.isVisible());
    mdlApp::SetSysMenu(&w, true);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.isVisible());
    // A null window must be accepted; the test passes if the call returns.
    mdlApp::SetSysMenu(static_cast<QWidget*>(nullptr), false);
}

}  // namespace
