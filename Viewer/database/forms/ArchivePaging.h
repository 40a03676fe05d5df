#pragma once
// The archive window's paging arithmetic, pure. The count and pointer are those of
// clsDB::Exam_GetOnePage: for the embedded kind the number of rows and a 0-based row offset, for the
// server kinds the highest exam ID and an ID bound (the page holds the rows above it).
#include <QString>
#include <cstdint>

namespace archivepaging {

enum Button : int { kFirst = 0, kPrevious = 1, kNext = 2, kLast = 3 };

// The pointer after a paging button: first 0; previous back by 0.9 pages, not below 0; next on by
// 0.9 pages, at most count - page (0 when the count is below a page); last count - page, not below
// 0. 0.9 pages is rounded half to even (41 rows of 46).
[[nodiscard]] int32_t NewPointer(int nButton, int32_t nPtr, int32_t nPerPage, int32_t nCount);

// The page label: "0/0" for no rows, else the pointer + 1, "/", the count ("42/87").
[[nodiscard]] QString PageLabel(int32_t nPtr, int32_t nCount);

// Rows per page for a list this high (twips): (height - 1050) / 195 rounded half to even, at least 1.
[[nodiscard]] int32_t RowsPerPage(int nListHeightTwips);

}  // namespace archivepaging

namespace archivequery {

// The fields a query may search, in the order of their index (the field list's item data), with
// the data type clsDB::Exam_Query takes: 1 text, 2 date.
struct Field {
    const char* name;
    int nDataType;
};
inline constexpr Field kFields[] = {
    {"sBaseID", 1}, {"sName", 1}, {"sInHospID", 1}, {"sClinicID", 1}, {"tStart", 2}};

}  // namespace archivequery
