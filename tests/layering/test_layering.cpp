// The libraries' dependency graph holds in the code: no include runs upward or sideways into a
// library that the including one does not declare.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/layering/LibraryGraph.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TestEnv.h"

namespace {

// Opening for writing empties an existing file, so a second Write to the same path replaces the
// first; the cases that swap a CMakeLists.txt rest on this. A failed ASSERT_TRUE leaves only this
// helper: the caller runs on, with the test marked as failed.
void Write(const QString& root, const QString& rel, const QByteArray& text) {
    const QString path = root + u'/' + rel;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(Layering, TheTreeHoldsToItsGraph) {
    EXPECT_EQ(layering::Violations(testsupport::SourceDir()), QStringList{});
}

// A small tree of three libraries, with one fault planted per case.
struct Planted {
    const char* name;
    const char* file;  // written into the tree
    QByteArray text;
    const char* expected;  // part of the one line reported, or empty for none
};

class LayeringPlanted : public ::testing::TestWithParam<Planted> {};

// The tree as first written breaks no rule, which the Clean case checks, so a line reported in
// another case comes from the file planted over it.
TEST_P(LayeringPlanted, IsReported) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    Write(root, "common/CMakeLists.txt", "calvora_library(calvora_common DIRS . vb DEPS Qt6::Core)\n");
    Write(root, "common/vb/Val.h", "#pragma once\n");
    Write(root, "Viewer/framework/CMakeLists.txt", "calvora_library(calvora_framework DEPS calvora_common)\n");
    Write(root, "Viewer/framework/A.h", "#pragma once\n#include \"common/vb/Val.h\"\n");
    // The comment line ahead of the call and the Qt6 names in DEPS must not be reported, while a
    // calvora name without a library must.
    Write(root, "Viewer/bed/CMakeLists.txt",
          "# the bed\ncalvora_library(calvora_bed DEPS calvora_framework Qt6::Multimedia)\n");
    Write(root, "Viewer/bed/B.h", "#pragma once\n");
    // Val.h belongs to calvora_common, which calvora_bed reaches only through calvora_framework,
    // and QString belongs to no library here. Both have to pass.
    Write(root, "Viewer/bed/B.cpp", "#include \"Viewer/framework/A.h\"\n#include \"common/vb/Val.h\"\n#include <QString>\n");
    const Planted& p = GetParam();
    if (*p.file) Write(root, p.file, p.text);
    const QStringList got = layering::Violations(root);
    if (!*p.expected) {
        EXPECT_EQ(got, QStringList{});
    } else {
        // Stops on a wrong count, since got[0] below needs an entry.
        ASSERT_EQ(got.size(), 1) << got.join(u'\n').toStdString();
        EXPECT_TRUE(got[0].contains(QString::fromUtf8(p.expected))) << got[0].toStdString();
    }
}

// UnknownDependency keeps calvora_framework in DEPS so that the includes of B.cpp stay allowed and
// one line remains; IncludeOutsideTheDeclaredOnes drops it, which turns the unchanged B.cpp into
// the offender. main.cpp holds the same include as C.cpp but yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Faults, LayeringPlanted,
    ::testing::Values(
        Planted{"Clean", "", {}, ""},
        Planted{"UpwardInclude", "Viewer/framework/C.cpp", "#include \"Viewer/bed/B.h\"\n",
                "includes Viewer/bed/B.h of calvora_bed"},
        Planted{"UpwardDependency", "Viewer/framework/CMakeLists.txt",
                "calvora_library(calvora_framework DEPS calvora_common calvora_bed)\n",
                "calvora_framework depends on calvora_bed, which comes after it"},
        Planted{"UnknownDependency", "Viewer/bed/CMakeLists.txt",
                "calvora_library(calvora_bed DEPS calvora_framework calvora_nothing)\n", "no library of the tree"},
        Planted{"IncludeOutsideTheDeclaredOnes", "Viewer/bed/CMakeLists.txt",
                "calvora_library(calvora_bed DEPS calvora_common)\n",
                "includes Viewer/framework/A.h of calvora_framework"},
        Planted{"ThroughADependencyIsFine", "Viewer/bed/D.h", "#include \"common/vb/Val.h\"\n", ""},
        Planted{"ProgramFileIsNotTheLibrary", "Viewer/framework/main.cpp", "#include \"Viewer/bed/B.h\"\n", ""}),
    [](const auto& tpInfo) { return std::string(tpInfo.param.name); });

}  // namespace
