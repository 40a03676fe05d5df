/*
 * Fills a combo box with the languages of a list file, preselects the entry for the system's
 * language and stores the chosen text as a setting on OK. The constructor only builds the
 * controls; the list is read at the first show, so sLangFile and nSystemLangID must be set before
 * that. bOK carries the result.
 */
#include "launcher/frmLang.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/funlib/Settings.h"
#include "launcher/KovariLogic.h"

frmLang::frmLang(QWidget* parent) : QDialog(parent), nSystemLangID(kovari::SystemLangID()) {
    setWindowTitle(QStringLiteral("Select Language"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    cboLang = new QComboBox(this);
    cboLang->setObjectName(QStringLiteral("cboLang"));
    cboLang->setMinimumWidth(260);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cboLang);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Cancel, Esc and the close box all close with bOK False.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

QString frmLang::GetLangNameByID(int32_t nLangID) {
    return kovari::GetLangNameByID(nLangID);
}

void frmLang::Form_Load() {
    m_bLoaded = true;
    // Esc and the close box do not pass through cmdCancel_Click, so bOK has to be false before the
    // user does anything.
    bOK = false;
    const QStringList entries = kovari::SortLangList(kovari::ReadLangList(sLangFile));
    cboLang->clear();
    cboLang->addItems(entries);
    // The index is a row of the sorted list, so the same sorted entries go to the box and to
    // PickEntry.
    cboLang->setCurrentIndex(kovari::PickEntry(entries, GetLangNameByID(nSystemLangID)));
}

void frmLang::cmdOK_Click() {
    // The text is stored, not its row, and before accept() closes the dialog, so the setting is
    // there once the caller goes on.
    mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("AppEx"),
                             QStringLiteral("sSelectLang"), cboLang->currentText());
    bOK = true;
    accept();
}

void frmLang::cmdCancel_Click() {
    bOK = false;
    reject();
}

void frmLang::showEvent(QShowEvent* event) {
    if (!m_bLoaded) Form_Load();
    QDialog::showEvent(event);
}
