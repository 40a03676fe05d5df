#pragma once
// What the printed documents share on their pages: the title line, the exam block with the
// patient's data, the diagnosis box with names and signature pictures, the two wrapping rules and
// the page footer. All draw on gPrnRpt in millimetres; each block makes its own font.
#include <QString>
#include <QStringList>

class clsExamInfo;

// A box on the page in mm: left, top, width, height.
struct PrnRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

namespace mdlApp {

// The organisation, " - " and sTitle (sTitle alone without an organisation), 12 points bold, centred on the
// print area with its top at y.
void PrnTitle(const clsExamInfo& ExamInfo, const QString& sTitle, float y);
// The exam's fields wrapped to the box width, from the box's top-left corner. Returns the height
// the block took: its lines at the body font's line step, at least the box's height.
float PrnMatInfo(const PrnRect& box, const clsExamInfo& ExamInfo);
// The height PrnMatInfo takes for the box, without printing (it leaves the body font set), so
// that a page can make room for a block of several lines before it lays itself out.
[[nodiscard]] float MatInfoHeight(const PrnRect& box, const clsExamInfo& ExamInfo);
// How far the exam block in a box of width mm runs past the fReserved mm its page keeps for it
// (0 when it fits), for a page laid out before anything is drawn: measured on the current target,
// or on a page of 600 dpi as a printer's when none is set yet. The page moves what follows the
// block down by as much, so that nothing is printed over the block's last line.
[[nodiscard]] float MatInfoOverrun(float width, float fReserved, const clsExamInfo& ExamInfo);
// The diagnosis with the doctor's and the technologist's names or signature pictures and times.
// A signature file that cannot be read is told once and stops the box there. A diagnosis longer
// than the box holds (a trace file's field takes 800 characters, the dialog 60) is cut to the
// lines that fit, the last ending in kCutMark, never printed past the box.
void PrnDiagnoses(const PrnRect& box, const clsExamInfo& ExamInfo);
// The mark at the end of a text cut to its room.
inline const QString kCutMark = QStringLiteral("\u2026");
// The first nMax lines (none below 0); when lines were left out the last one kept ends in kCutMark
// within width mm (characters dropped from its end to make room). Measured in the current font.
[[nodiscard]] QStringList FirstLines(const QStringList& lines, qsizetype nMax, float width);
// Breaks a list of fields, each ending in separator, into lines (line feeds) at separators so
// that a line reaches width mm only when one field alone does. Measured at the current zoom.
[[nodiscard]] QString WrapText(const QString& text, float width, const QString& separator);
// Breaks running text into lines of less than width mm at blanks, cutting a word longer than
// conMaxWordLen characters hard.
[[nodiscard]] QString WrapWords(const QString& text, float width);
// The rule across the print area at y, the user's footer text at its left, and product, version,
// date-format hint and "page/pages" at its right.
void PrnPageFoot(float y);

// The top of a page's content block from the print area's top and the height its content leaves
// free: centred when 40 mm or more are free, else pushed down by at most 20 mm. A negative free
// height means the content runs past the area's foot: it is logged under sSource as "fMargin="
// and the free height (bLogNegative) or the 0 it is taken as, and the block starts at the top.
[[nodiscard]] float TitleRow(float fTop, float fFree, const QString& sSource, bool bLogNegative = false);

// The documents' body font: conFontName at gPrnAttr's size, black.
void SetBodyFont(bool bTransparent);

}  // namespace mdlApp
