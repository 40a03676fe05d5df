/*
 * Edits one monitor's record in a modal dialog, working on the caller's object through m_Device.
 * Prepare must come first, since it sets that pointer and copies the record into the controls. OK
 * then runs the other way, from the controls to the record and on to its saved settings, while
 * Cancel skips both steps. List positions carry meaning throughout: a monitor type is its index
 * plus one, and a module's row is its bit number.
 */
#include "Vido/forms/frmDevConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "Vido/clsDevice.h"
#include "Vido/clsRS485.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"

namespace vido {

namespace {

using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 5040;
constexpr int kFormHeight = 5280;
constexpr int kModules = 5;

QRect Twips(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace

frmDevConfig::frmDevConfig(clsRS485& rs485, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      fraConfig(new QGroupBox(this)),
      cboDeviceNo(new QComboBox(fraConfig)),
      chkAutoDetect(new QCheckBox(fraConfig)),
      cboMonitorType(new QComboBox(fraConfig)),
      cboProtocolVer(new QComboBox(fraConfig)),
      lstConfig(new QListWidget(fraConfig)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_rs485(rs485) {
    setObjectName(QStringLiteral("frmDevConfig"));
    cboDeviceNo->setObjectName(QStringLiteral("cboDeviceNo"));
    cboMonitorType->setObjectName(QStringLiteral("cboMonitorType"));
    cboProtocolVer->setObjectName(QStringLiteral("cboProtocolVer"));
    setModal(true);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
    fraConfig->setGeometry(Twips(120, 120, 3015, 4935));
    // Each entry pairs a label index with its top. No entry has index 3, so lbls[3] stays null and
    // must not be used.
    const struct { int index, top; } labels[] = {{4, 360}, {0, 1560}, {1, 2280}, {2, 3000}};
    for (const auto& l : labels) {
        lbls[static_cast<size_t>(l.index)] = new QLabel(fraConfig);
        lbls[static_cast<size_t>(l.index)]->setGeometry(Twips(240, l.top, 2535, 255));
    }
    cboDeviceNo->setGeometry(Twips(240, 600, 2535, 315));
    chkAutoDetect->setGeometry(Twips(240, 1080, 2715, 315));
    cboMonitorType->setGeometry(Twips(240, 1800, 2535, 315));
    cboProtocolVer->setGeometry(Twips(240, 2520, 2535, 315));
    lstConfig->setGeometry(Twips(240, 3240, 2055, 1410));
    cmdOK->setGeometry(Twips(3360, 240, 1455, 375));
    cmdCancel->setGeometry(Twips(3360, 720, 1455, 375));
    cmdOK->setDefault(true);

    setWindowTitle(LangStr(750));
    fraConfig->setTitle(LangStr(704));
    lbls[4]->setText(LangStr(332));
    chkAutoDetect->setText(LangStr(751));
    lbls[0]->setText(LangStr(331));
    lbls[1]->setText(LangStr(703));
    lbls[2]->setText(LangStr(704));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));

    connect(cmdOK, &QPushButton::clicked, this, &frmDevConfig::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The toggled signal also fires when code changes the box, unlike the activated signal
    // connected next, which fires only on a user's choice. ShowDevice therefore has to call
    // cboMonitorType_Click itself.
    connect(chkAutoDetect, &QCheckBox::toggled, this, &frmDevConfig::chkAutoDetect_Click);
    connect(cboMonitorType, &QComboBox::activated, this, &frmDevConfig::cboMonitorType_Click);
    FillLists();
    mdlFunLib::SetFormFont(this);
}

// The result of exec is not passed on, so the caller cannot tell OK from Cancel.
void frmDevConfig::Form_ShowEx(clsDevice& NewDevice) {
    Prepare(NewDevice);
    exec();
}

// Sets m_Device, which is null until then; ShowDevice and StoreDevice both dereference it. The
// record must live as long as the dialog is in use.
void frmDevConfig::Prepare(clsDevice& NewDevice) {
    m_Device = &NewDevice;
    ShowDevice();
    setWindowTitle(LangStr(750) + QStringLiteral(" : Dev%1").arg(NewDevice.nDeviceNo));
    cboDeviceNo->setEnabled(false);
    move(TwipsToPixels(mdlFunLib::ScreenWidthTwips() - kFormWidth) / 2,
         TwipsToPixels(mdlFunLib::ScreenHeightTwips() - kFormHeight) / 2);
}

// Runs once, from the constructor. The order of the entries is part of the data, because the other
// methods turn an index straight into a number, a type or a bit.
void frmDevConfig::FillLists() {
    cboDeviceNo->clear();
    for (int i = 1; i <= 99; ++i) cboDeviceNo->addItem(QString::number(i));
    cboMonitorType->clear();
    // Starts at 1, so name 1 sits at index 0 and name 255 at index 254. Index plus one therefore
    // always fits the record's one-byte type.
    for (int i = 1; i <= 255; ++i) cboMonitorType->addItem(gDevName[static_cast<size_t>(i)]);
    cboProtocolVer->clear();
    // The second argument is the value kept in nProtocolVer. StoreDevice reads it back through
    // currentData, so here the position does not matter.
    cboProtocolVer->addItem(QStringLiteral("485 V1.0"), 16);
    cboProtocolVer->addItem(QStringLiteral("485 V1.1"), 17);
    cboProtocolVer->addItem(QStringLiteral("485 V1.2"), 18);
    lstConfig->clear();
    // Five entries to match kModules, in the order of the flag arrays in ShowDevice and
    // StoreDevice. Changing the order here alone would tie ticks to the wrong modules.
    for (const QString& text : {LangStr(752), LangStr(753), LangStr(374), LangStr(364), LangStr(365)}) {
        auto* item = new QListWidgetItem(text, lstConfig);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void frmDevConfig::ShowDevice() {
    clsDevice& d = *m_Device;
    // The bus and the serial link number their record 255, which the list of 1..99 lacks: it is
    // shown as an entry of its own (the number cannot be changed here).
    int nNoIndex = d.nDeviceNo - 1;
    // Number 255 is appended at index 99 the first time; if the same dialog shows it again,
    // findText finds that entry and no duplicate is added.
    if (d.nDeviceNo < 1 || d.nDeviceNo > 99) {
        nNoIndex = cboDeviceNo->findText(QString::number(d.nDeviceNo));
        if (nNoIndex < 0) {
            cboDeviceNo->addItem(QString::number(d.nDeviceNo));
            nNoIndex = cboDeviceNo->count() - 1;
        }
    }
    cboDeviceNo->setCurrentIndex(nNoIndex);
    chkAutoDetect->setChecked(d.nAutoDetect != 0);
    // Type 0 gives index -1, which leaves the box with no selection; StoreDevice then keeps the
    // stored type.
    cboMonitorType->setCurrentIndex(d.nMonitorType - 1);
    // Ticks the type's default modules first. The loop below then replaces them with the record's
    // own flags, so this call must not move after it.
    cboMonitorType_Click();
    cboProtocolVer->setCurrentIndex(mdlFunLib::FindComboItem(d.nProtocolVer, cboProtocolVer, true));
    d.GetConfig();
    const bool flags[kModules] = {d.bHaveFMAP, d.bHaveFMIP, d.bHaveECG, d.bHaveSpO2, d.bHaveNIBP};
    for (int i = 0; i < kModules; ++i)
        lstConfig->item(i)->setCheckState(flags[i] ? Qt::Checked : Qt::Unchecked);
    // setChecked emits nothing when the box already has that state, so the enabling is brought up
    // to date by hand.
    chkAutoDetect_Click();
}

// Type, modules and version can be edited only while detection is off. Their contents stay, so
// switching detection on and off again loses no choice.
void frmDevConfig::chkAutoDetect_Click() {
    cboMonitorType->setEnabled(!chkAutoDetect->isChecked());
    lstConfig->setEnabled(cboMonitorType->isEnabled());
    cboProtocolVer->setEnabled(cboMonitorType->isEnabled());
}

// Replaces all five ticks with the defaults of the chosen type, including ticks the user set
// before. Bit i belongs to row i: a value of 19 is 1 + 2 + 16 and ticks rows 0, 1 and 4.
void frmDevConfig::cboMonitorType_Click() {
    const uint8_t bits = m_rs485.GetDeviceConfig(cboMonitorType->currentIndex() + 1);
    for (int i = kModules - 1; i >= 0; --i)
        lstConfig->item(i)->setCheckState((bits >> i) & 1 ? Qt::Checked : Qt::Unchecked);
}

// Copies the controls into the live record. The flags and nConfig are written together here so
// that they agree.
void frmDevConfig::StoreDevice() {
    clsDevice& d = *m_Device;
    // The device number is never written back: it is shown only, and the list cannot hold 255.
    d.nAutoDetect = chkAutoDetect->isChecked() ? -1 : 0;
    // An index of -1 means nothing is selected; storing it would turn the type into 0.
    if (cboMonitorType->currentIndex() >= 0)
        d.nMonitorType = static_cast<uint8_t>(cboMonitorType->currentIndex() + 1);
    // With no version selected the record keeps its own.
    if (cboProtocolVer->currentIndex() >= 0)
        d.nProtocolVer = static_cast<uint8_t>(cboProtocolVer->currentData().toInt());
    bool* flags[kModules] = {&d.bHaveFMAP, &d.bHaveFMIP, &d.bHaveECG, &d.bHaveSpO2, &d.bHaveNIBP};
    // Rebuilt from zero so that a module no longer ticked loses its bit. Ticks in rows 0, 2 and 4
    // give 1 + 4 + 16 = 21.
    d.nConfig = 0;
    for (int i = 0; i < kModules; ++i) {
        *flags[i] = lstConfig->item(i)->checkState() == Qt::Checked;
        if (*flags[i]) d.nConfig = static_cast<uint8_t>(d.nConfig | (1 << i));
    }
    // A configured monitor takes its name, module text and reply length from the new choices at
    // once, so the bus expects the replies it will now get.
    if (d.nAutoDetect == 0) m_rs485.InitDeviceManual(d);
}

void frmDevConfig::SaveDeviceAttr() {
    m_Device->SaveAttr();
}

// The record has to be filled before it is saved, or the old choices would be written again. The
// dialog closes last.
void frmDevConfig::cmdOK_Click() {
    StoreDevice();
    SaveDeviceAttr();
    accept();
}

// A key that EnterToTab reports as handled stops here. Passed on to QDialog, Enter would press the
// default button, OK, and end the dialog. Other keys do reach QDialog, so Escape still cancels.
void frmDevConfig::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        mdlFunLib::ShowFormHelp();
        return;
    }
    if (mdlFunLib::EnterToTab(this, event->key())) return;
    QDialog::keyPressEvent(event);
}

}  // namespace vido
