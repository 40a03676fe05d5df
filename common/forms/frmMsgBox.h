#pragma once
// The program's own modal message box: OK or Yes/No, four icons, sized to its text and centred on
// the part of the screen the program uses. The layout and the key rules are pure functions so that
// they can be checked without a window.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// Everything the box decides from its style and measurements, in twips.
struct MsgBoxLayout {
    bool bYesNo = false;    // Yes and No shown; otherwise OK alone
    int nResult = 1;        // the answer when the box closes without a button: 7 Yes/No, 1 OK
    bool bFocusNo = false;  // a Yes/No box starts with the focus on No (else on Yes)
    int nIconId = 904;      // 901 critical, 902 question, 903 exclamation, 904 information
    int nLabelTop = 240;
    int nButtonsTop = 0;
    int nFormWidth = 0;
    int nFormHeight = 0;
    int nYesLeft = 0;
    int nNoLeft = 0;
    int nOKLeft = 0;
    int nLeft = 0;  // on the screen
    int nTop = 0;
};

// What the layout needs to know of the text and the screen, in twips.
struct MsgBoxMeasure {
    int nTextWidth = 0;    // the message on one line in the box's font
    int nLabelHeight = 0;  // the message wrapped in the label's width
    int nScreenWidth = 0;  // the width to centre on (the setting GUIAttr/ScreenWidth)
    int nScreenHeight = 0;
};

// Design sizes of the box, in twips.
inline constexpr int kMsgLabelLeft = 960;
inline constexpr int kMsgLabelWidth = 4215;
inline constexpr int kMsgMinTextWidth = 2535;
inline constexpr int kMsgButtonWidth = 1215;
inline constexpr int kMsgButtonHeight = 375;

[[nodiscard]] MsgBoxLayout MsgBoxLayoutFor(int nStyle, const MsgBoxMeasure& m);

// A key pressed in the box (Qt key codes; the letters are their upper-case codes). Returns true
// when the key closes the box, with *nResult set to the answer: Esc keeps the current answer, Y and
// N in a Yes/No box answer 6 and 7. Every other key returns false.
[[nodiscard]] bool MsgBoxKey(bool bYesNo, int nKey, int* nResult);

class frmMsgBox final : public QDialog {
    Q_OBJECT

public:
    explicit frmMsgBox(QWidget* parent = nullptr);

    // Shows the box modally and returns 1 (OK), 6 (Yes) or 7 (No). An empty title shows text 6.
    int MsgBoxEx(const QString& sPrompt, int nStyle, const QString& sTitle);

    // Fills, sizes and places the box without showing it (MsgBoxEx does this first).
    void Prepare(const QString& sPrompt, int nStyle, const QString& sTitle);

    // The answer the box gives when it closes now.
    [[nodiscard]] int Result() const { return m_nResult; }
    [[nodiscard]] const MsgBoxLayout& Layout() const { return m_layout; }

    QLabel* img;
    QLabel* lblMsg;
    QPushButton* cmdYes;
    QPushButton* cmdOK;
    QPushButton* cmdNo;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Answer(int nResult);

    int m_nResult = 1;
    MsgBoxLayout m_layout;
};
