// Checks of the language table and of the settings store's .reg files, and an editor for language
// files (which are UTF-16 and awkward to edit by hand).
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>

#include "common/LangFile.h"
#include "common/clsAppEx.h"
#include "common/funlib/RegFile.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "tests/tools/probe.h"

// Builds an application object of its own for LANGID, apart from the one the probe's environment
// has already made for the stored language.
PROBE_COMMAND("lang", 3, "PROGDIR LANGID N", .nProgDirArg = 0) {
    platform::SetProgramFolder(args[0]);
    mdlDefine::LoadConst();
    clsAppEx app;
    // Must come before Language_Init, as the file name below is made from the resulting sLangName.
    app.SetLanguage(probe::ParseInt32(args[1]));
    app.Language_Init();
    const QString file =
        platform::JoinPath(args[0], QStringLiteral("oeminfo/") + app.sLangName + QStringLiteral(".lan"));
    if (!QFileInfo(file).isFile())
        throw probe::Error((file + QStringLiteral(": File not found!")).toStdString());
    app.LoadAllStr();
    return LangStr(probe::ParseInt32(args[2]));
}

PROBE_COMMAND("regexport", 1, "FILE", .bRealStore = true) {
    const mdlFunLib::RegFileResult r = mdlFunLib::ExportRegFile(args[0], QStringLiteral("Calvora"));
    if (!r.bOK) throw probe::Error((args[0] + QStringLiteral(": cannot be written")).toStdString());
    return QJsonObject{{QStringLiteral("values"), r.nValues}};
}

// Needs the real store: values imported into the private copy would be lost when its temporary
// folder is removed at the end of the command.
PROBE_COMMAND("regimport", 1, "FILE", .bRealStore = true) {
    const mdlFunLib::RegFileResult r = mdlFunLib::ImportRegFile(args[0], QStringLiteral("Calvora"));
    if (!r.bOK) throw probe::Error((args[0] + QStringLiteral(": not a settings file")).toStdString());
    return QJsonObject{{QStringLiteral("values"), r.nValues}, {QStringLiteral("skipped"), r.nSkipped}};
}

// Adds or replaces one text of a language file, keeping the file's form (number order, UTF-16LE).
PROBE_COMMAND("lan-set", 3, "FILE N TEXT") {
    QFile in(args[0]);
    std::map<int32_t, QString> texts;
    // A file that does not exist yet starts as an empty table and is created with this one text.
    // One that exists but cannot be opened is an error, because going on would replace all its
    // texts with the new one.
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            throw probe::Error((args[0] + QStringLiteral(": cannot be read")).toStdString());
        texts = mdlLang::ReadLangEntries(in.readAll());
    }
    if (args[2].contains(u'\r') || args[2].contains(u'\n')) throw probe::Error("a text is one line");
    // The map is keyed by number, so an existing text is replaced, a new one is added, and the
    // entries stay in ascending order.
    texts[probe::ParseInt32(args[1])] = args[2];
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed write
    // leaves the old language file as it was.
    QSaveFile out(args[0]);
    const QByteArray bytes = mdlLang::EncodeLangFile(texts);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw probe::Error((args[0] + QStringLiteral(": cannot be written")).toStdString());
    return QJsonObject{{QStringLiteral("entries"), static_cast<int>(texts.size())}};
}
