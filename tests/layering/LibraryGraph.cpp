/*
 * Checks that the libraries declared in the CMake files of a source tree keep their layers. The
 * declarations are read into a list of libraries with their folders and project dependencies, and
 * the declared dependencies are held against fixed orders. Then the quoted includes in each
 * library's folders are compared with what that library reaches through its dependencies, directly
 * or not. The result is one sentence per breach, and an empty list means that none was found.
 */
#include "tests/layering/LibraryGraph.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <map>

namespace layering {
namespace {

// The orders a library may depend in: a library may use only those before it in a chain that holds
// both. The viewer's core tier, then its forms tier; the gateway, the launcher and the PDF maker each
// build on the common libraries only.
const std::vector<QStringList>& Chains() {
    static const std::vector<QStringList> chains = {
        {"calvora_common", "calvora_framework", "calvora_recording", "calvora_bed", "calvora_link",
         "calvora_analysis", "calvora_database", "calvora_setup", "calvora_printing", "calvora_common_forms",
         "calvora_framework_forms", "calvora_bed_forms", "calvora_panes", "calvora_analysis_forms",
         "calvora_printing_forms", "calvora_database_forms", "calvora_link_forms", "calvora_setup_forms",
         "calvora_mainwindow", "calvora_app"},
        {"calvora_common", "vido_core", "calvora_common_forms", "vido_forms"},
        {"calvora_common", "calvora_common_forms", "kovari_core"},
        {"calvora_common", "calvora_common_forms", "tessaro_core"},
    };
    return chains;
}

// One chain that holds both names in the right order is enough. vido_core may use calvora_common,
// at 0 before 1 in the second chain, but not calvora_framework, since no chain holds both. A
// library may not name itself, and one that stands in no chain may use nothing.
bool MayDependOn(const QString& lib, const QString& dep) {
    for (const QStringList& chain : Chains()) {
        const qsizetype a = chain.indexOf(lib), b = chain.indexOf(dep);
        if (a >= 0 && b >= 0 && b < a) return true;
    }
    return false;
}

struct Library {
    QString sName;
    QStringList folders;  // relative to the source root
    QStringList deps;     // project libraries only
};

// The text between "calvora_library(" and its closing parenthesis, comments removed.
std::vector<Library> ReadLibraries(const QString& root) {
    std::vector<Library> libs;
    // The match ends at the first closing parenthesis, so the arguments of a call cannot contain
    // parentheses.
    static const QRegularExpression call(QStringLiteral(R"re(calvora_library\s*\(([^)]*)\))re"));
    QDirIterator it(root, {QStringLiteral("CMakeLists.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(QFileInfo(path).path());
        // These compare beginnings, so a folder such as build-debug is skipped along with build.
        if (rel.startsWith(u"build") || rel.startsWith(u"tests") || rel.startsWith(u"fuzz") ||
            rel.startsWith(u"bench") || rel.startsWith(u'.'))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QString text;
        // Drops what follows a # before the lines are joined, because a parenthesis in a comment
        // would end the match early. The blank keeps words of neighbouring lines apart.
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
            text += line.section(u'#', 0, 0) + u' ';
        auto m = call.globalMatch(text);
        while (m.hasNext()) {
            const QStringList words = m.next().captured(1).split(QRegularExpression(QStringLiteral(R"(\s+)")),
                                                                 Qt::SkipEmptyParts);
            if (words.isEmpty()) continue;
            Library lib{words[0], {}, {}};
            // Words before the first DIRS or DEPS are ignored. In folder a/b, "x DIRS c ../d DEPS
            // y Qt6::Core" gives library x the folders a/b/c and a/d and the dependency y; names
            // with :: are left out.
            QString mode;
            for (qsizetype i = 1; i < words.size(); ++i) {
                if (words[i] == u"DEPS" || words[i] == u"DIRS") {
                    mode = words[i];
                } else if (mode == u"DIRS") {
                    lib.folders << QDir::cleanPath(rel + u'/' + words[i]);
                } else if (mode == u"DEPS" && !words[i].contains(u"::")) {
                    lib.deps << words[i];
                }
            }
            // Without DIRS, the library owns the folder of its CMakeLists.txt.
            if (lib.folders.isEmpty()) lib.folders << rel;
            libs.push_back(lib);
        }
    }
    return libs;
}

}  // namespace

QStringList Violations(const QString& sourceRoot) {
    QStringList out;
    const std::vector<Library> libs = ReadLibraries(sourceRoot);
    // Holds pointers into libs, which must not change while this table is in use.
    QHash<QString, const Library*> byName;
    QHash<QString, QString> libOfFolder;
    for (const Library& lib : libs) {
        byName.insert(lib.sName, &lib);
        for (const QString& folder : lib.folders) libOfFolder.insert(folder, lib.sName);
    }

    // Declared dependencies: known libraries, in order.
    for (const Library& lib : libs)
        for (const QString& dep : lib.deps) {
            // A name that no library has is reported as such and not tested for order, so a
            // dependency gives one message at most.
            if (!byName.contains(dep))
                out << QStringLiteral("%1 depends on %2, which is no library of the tree").arg(lib.sName, dep);
            else if (!MayDependOn(lib.sName, dep))
                out << QStringLiteral("%1 depends on %2, which comes after it").arg(lib.sName, dep);
        }

    // What each library reaches: itself and its dependencies' closure.
    auto reach = [&](const Library& start) {
        // Starting with the library's own name allows includes from its own folders. The set also
        // ends the walk when dependencies form a circle.
        QSet<QString> seen{start.sName};
        QStringList todo = start.deps;
        while (!todo.isEmpty()) {
            const QString name = todo.takeLast();
            if (seen.contains(name)) continue;
            seen.insert(name);
            // An unknown name stays in the set but leads nowhere further; it was already reported
            // above.
            if (const Library* l = byName.value(name)) todo << l->deps;
        }
        return seen;
    };

    // The multiline option lets ^ match at each line's start. The raw string needs its own
    // delimiter because the pattern contains a parenthesis followed by a quote.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    for (const Library& lib : libs) {
        const QSet<QString> reachable = reach(lib);
        for (const QString& folder : lib.folders) {
            const QDir dir(sourceRoot + u'/' + folder);
            // Looks at the folder itself and not below it; sorting by name keeps the messages of a
            // folder in a steady order.
            const QStringList files =
                dir.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDir::Name);
            for (const QString& file : files) {
                if (file == u"main.cpp") continue;  // a program, not part of the library
                QFile f(dir.filePath(file));
                if (!f.open(QIODevice::ReadOnly)) continue;
                auto m = include.globalMatch(QString::fromUtf8(f.readAll()));
                while (m.hasNext()) {
                    const QString inc = m.next().captured(1);
                    if (!QFileInfo::exists(sourceRoot + u'/' + inc)) continue;  // not from the tree's root
                    // The owner is found by the exact folder: "common/funlib/Modules.h" is looked
                    // up as "common/funlib". A header from a folder that no library claims has no
                    // owner and is let through.
                    const QString owner = libOfFolder.value(QFileInfo(inc).path());
                    if (owner.isEmpty() || reachable.contains(owner)) continue;
                    out << QStringLiteral("%1/%2 includes %3 of %4, which %5 does not depend on")
                               .arg(folder, file, inc, owner, lib.sName);
                }
            }
        }
    }
    return out;
}

}  // namespace layering
