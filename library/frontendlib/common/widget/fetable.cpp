// Tables: the keys, the grid found once at attach, the window of rows kept in line with the slider and
// the scroll bar, the focus moves, the widget actions, and the cells filled by the kind of their values.
#include "library/frontendlib/common/widget/fetable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textnode.h"

namespace {

constexpr uint32_t KEY_FIXED_COLS = HashName("FixedCols");
constexpr uint32_t KEY_FIXED_ROWS = HashName("FixedRows");
constexpr uint32_t KEY_VISIBLE_ROWS = HashName("VisibleRows");
constexpr uint32_t KEY_VISIBLE_COLS = HashName("VisibleCols");
constexpr uint32_t KEY_AUTO_NAV = HashName("AutoNav");
constexpr uint32_t KEY_FOCUS = HashName("Focus");
constexpr uint32_t KEY_CUSTOM_DATA = HashName("CustomData");
constexpr uint32_t KEY_DATA_ROW = HashName("DataRow");
constexpr uint32_t KEY_DATA_COL = HashName("DataCol");

constexpr uint32_t NAME_GRID = HashName("grid");
constexpr uint32_t NAME_SLIDER = HashName("slider");
constexpr uint32_t NAME_SCROLLBAR = HashName("scrollbar");
constexpr uint32_t NAME_EMPTY = HashName("empty");
constexpr uint32_t NAME_INTEGER = HashName("integer");
constexpr uint32_t NAME_FLOAT = HashName("float");
constexpr uint32_t NAME_TEXT = HashName("text");

constexpr uint32_t TARGET_SCROLL_UP = HashName("ScrollUp");
constexpr uint32_t TARGET_SCROLL_DOWN = HashName("ScrollDown");
constexpr uint32_t TARGET_SCROLL_LEFT = HashName("ScrollLeft");
constexpr uint32_t TARGET_SCROLL_RIGHT = HashName("ScrollRight");
constexpr uint32_t TARGET_FOCUS_UP = HashName("TableFocusUp");
constexpr uint32_t TARGET_FOCUS_DOWN = HashName("TableFocusDown");
constexpr uint32_t TARGET_FOCUS_LEFT = HashName("TableFocusLeft");
constexpr uint32_t TARGET_FOCUS_RIGHT = HashName("TableFocusRight");
constexpr uint32_t TARGET_PREV_ROW = HashName("PrevRow");
constexpr uint32_t TARGET_NEXT_ROW = HashName("NextRow");

// The kinds a cell's children are named after, in the order of the formats kept per column.
enum eCellKind : int32_t { CELL_INTEGER = 0, CELL_FLOAT = 1, CELL_TEXT = 2 };
// Indexed by eCellKind, as is the second index of mFormats, so the enum, this array and the
// formats must keep one order.
constexpr uint32_t CELL_NAMES[3] = {NAME_INTEGER, NAME_FLOAT, NAME_TEXT};

bool TakesFocus(int32_t type) {
    return type == FE_TYPE_SUB_SCREEN_MANAGER || type == FE_TYPE_BUTTON || type == FE_TYPE_SPIN_GROUP ||
           type == FE_TYPE_TABLE || type == FE_TYPE_GENERIC_TABLE;
}

bool IsTextClass(int32_t type) {
    return type == FE_TYPE_TEXT || type == FE_TYPE_EBM_TEXT || type == FE_TYPE_TEXT_BOX || type == FE_TYPE_EDIT;
}

// A descendant of the widget by name, the widget itself not counted.
cFEWidget* FindBelow(cFEWidget* widget, uint32_t nameHash) {
    // The search starts at the children because FindChild may answer with the widget it is called
    // on; a table that itself bears the name looked for is therefore not its own result.
    for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
        if (cFEWidget* found = child->FindChild(nameHash)) return found;
    return nullptr;
}

// A copy cut to the buffer without leaving half a character at its end.
void CopyCut(char* out, int32_t size, const char* text) {
    // The size must be at least 1, and the text not null. With size 4 and the bytes 'a', 'b',
    // 0xC3, 0xA9, 'c', the length stops at 3; text[3] is a UTF-8 continuation byte, so the length
    // drops to 2, where the lead byte 0xC3 ends the loop, and "ab" is kept. A text that fits whole
    // skips this step back.
    int32_t length = 0;
    while (text[length] != '\0' && length < size - 1) ++length;
    if (text[length] != '\0')
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    std::memcpy(out, text, static_cast<size_t>(length));
    out[length] = '\0';
}

// A source's value is outside input to the selection it moves: it stays within the selection's range.
void SelectWithin(cFESelection& selection, int32_t index) {
    const int32_t last = selection.GetLast();
    // For a range of 0 to 4, a value of 9 selects 4 and a value of -3 selects 0. The minimum is
    // tested first, so it wins should the last index lie below it.
    selection.SetIndex(index < selection.GetMinimum() ? selection.GetMinimum() : (index > last ? last : index), false);
}

// A cast from void* adjusts no address, so the provider must have been passed as a pointer to its
// cFEDataSource part; null stays null, and callers test for it.
const cFEDataSource* Source(void* provider) { return static_cast<const cFEDataSource*>(provider); }

}  // namespace

// ---- The table base ----

int32_t cFETableBase::CountChildren(const cFEWidget* widget) {
    // Animations are left out here just as GetRow and GetCell leave them out through GetNthChild,
    // so that counts and row or column indices agree. A null widget counts as 0, which covers a
    // grid without a first row.
    int32_t count = 0;
    if (widget != nullptr)
        for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
            if (child->GetType() != FE_TYPE_ANIM) ++count;
    return count;
}

void cFETableBase::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    // The focus block sees each key first, so a key it accepts never reaches the table's own
    // settings below.
    if (mFocusable.SetValue(key, value)) return;
    switch (key.mHash) {
        case KEY_FIXED_COLS: mFixedColumns = value.ToInt(); return;
        case KEY_FIXED_ROWS: mFixedRows = value.ToInt(); return;
        // Kept apart from mVisibleRows, which Init works out from it: attaching again starts from
        // the layout's number and not from an earlier result.
        case KEY_VISIBLE_ROWS: mLayoutVisibleRows = value.ToInt(); return;
        case KEY_VISIBLE_COLS: mVisibleColumns = value.ToInt(); return;
        case KEY_AUTO_NAV: mAutoNav = LayoutBool(value); return;
        case KEY_FOCUS: mFocusName = value.ToHash(); return;
        default: cFEWidget::SetValueForKey(key, value);
    }
}

void cFETableBase::Init(cFEScreen* screen, int32_t* drawCounter) {
    mFocusable.mNameHash = mNameHash;
    if (screen != nullptr) screen->RegisterFocusable(&mFocusable);
    cFEWidget::Init(screen, drawCounter);
    mGrid = FindBelow(this, NAME_GRID);
    cFEWidget* slider = FindBelow(this, NAME_SLIDER);
    // A widget named as the slider but of another type counts as no slider, since the rest of the
    // table uses its meter selection without a further type test.
    mSlider = slider != nullptr && slider->GetType() == FE_TYPE_METER ? static_cast<cFEMeter*>(slider) : nullptr;
    // Called once mGrid is known and before the loops over the rows: the generic table looks for
    // its numbered rows under the grid here and sets mGridRows from them.
    FindRows();
    // The scroll bar nearest the slider, searched from the slider's parent up to the table.
    mScrollBar = nullptr;
    // Without a slider the search begins, and ends, at the table itself. With one, each ancestor
    // is searched in turn, and the stop at the table keeps a scroll bar elsewhere on the screen
    // from being taken.
    for (cFEWidget* w = mSlider != nullptr ? mSlider->mParent : this; w != nullptr && mScrollBar == nullptr;
         w = w->mParent) {
        mScrollBar = w->FindChild(NAME_SCROLLBAR);
        if (w == this) break;
    }
    mEmpty = FindBelow(this, NAME_EMPTY);
    const cFEWidget* first = GetRow(0);
    const cFEWidget* second = GetRow(1);
    // The distance StoreFirstRow moves rows by. Rows at y 0.10 and 0.15 give 0.05, which includes
    // any gap between them; a single row falls back on its height.
    mRowSpacing = second != nullptr ? second->mY - first->mY : (first != nullptr ? first->mHeight : 0.0f);
    mColumnCount = CountChildren(first);
    // A row the layout made inactive takes no focus.
    for (int32_t row = 0; row < mGridRows; ++row)
        if (cFEWidget* widget = GetRow(row)) widget->SetFlag(ROW_DISABLED, !widget->HasFlag(ACTIVE));

    // The layout's number counts only when it is smaller than the grid: with 10 grid rows, 6 gives
    // 6, while 0 or 12 gives 10.
    mVisibleRows = mLayoutVisibleRows > 0 && mLayoutVisibleRows < mGridRows ? mLayoutVisibleRows : mGridRows;
    if (mAutoNav && mVisibleRows != 1 && mGrid != nullptr && mGrid->mHeight > 0.0f) {
        // As many rows as fit in the grid's height.
        float used = 0.0f;
        int32_t fitting = 0;
        for (int32_t row = 0; row < mGridRows; ++row) {
            cFEWidget* widget = GetRow(row);
            // Each height is taken as a share of the grid's. Rows of 30 in a grid of 100 add up to
            // 0.3, 0.6, 0.9 and 1.2, so three fit. The margin in the test below lets rows that
            // fill the grid exactly pass despite float rounding.
            used += widget->mHeight / mGrid->mHeight;
            if (used > 1.0001f) break;
            widget->SetFlag(VISIBLE, true);
            ++fitting;
        }
        // The count that fits replaces the layout's number as well; when not even the first row
        // fits, the earlier number stays.
        if (fitting > 0) mVisibleRows = fitting;
    }
    // Zero, a negative number or more columns than the first row holds all mean every column.
    if (mVisibleColumns <= 0 || mVisibleColumns > mColumnCount) mVisibleColumns = mColumnCount;

    // The rows that take the focus move it by their up and down links: the outer rows scroll outward,
    // each row with a neighbour moves the focus to it; what the row does not take goes to the table.
    for (int32_t row = 0; row < mGridRows; ++row) {
        cFEWidget* widget = GetRow(row);
        // Rows of other types keep their own links; a focus on their cells or on the table itself
        // is moved by the table's actions.
        if (widget->GetType() != FE_TYPE_BUTTON && widget->GetType() != FE_TYPE_SPIN_GROUP) continue;
        cFEFocusable* block = widget->GetFocusable();
        if (block == nullptr) continue;
        cFEAction up;
        up.mKind = cFEAction::WIDGET;
        // With three rows, up scrolls from row 0 and moves the focus from rows 1 and 2, while down
        // scrolls from row 2 and moves the focus from rows 0 and 1.
        up.mTarget = row == 0 ? TARGET_SCROLL_UP : TARGET_FOCUS_UP;
        cFEAction down;
        down.mKind = cFEAction::WIDGET;
        down.mTarget = row == mGridRows - 1 ? TARGET_SCROLL_DOWN : TARGET_FOCUS_DOWN;
        block->SetInputLink(cFEFocusable::ON_UP, 0, up);
        block->SetInputLink(cFEFocusable::ON_DOWN, 0, down);
        block->mLinkedHandler = &mFocusable;
    }

    // The focus starts on the row holding the focus name, else on the first enabled row.
    mFocusRow = 0;
    // The named widget may sit at any depth, so the loop below climbs from it towards the grid and
    // takes the row it passes through.
    cFEWidget* named = mFocusName != 0 && mGrid != nullptr ? mGrid->FindChild(mFocusName) : nullptr;
    for (int32_t row = 0; named != nullptr && row < mGridRows; ++row)
        for (const cFEWidget* w = named; w != nullptr && w != mGrid; w = w->mParent)
            if (w == GetRow(row)) mFocusRow = row;
    while (mFocusRow < mGridRows - 1 && IsRowDisabled(mFocusRow)) ++mFocusRow;
    // The derived tables bind their sources after this call, so on a first attach the grid's own
    // rows are counted here; their Init reads the counts again through Refresh.
    ReadCounts();
}

void cFETableBase::SetState(uint32_t states) {
    // The display states replace each other; the rest accumulate.
    if ((states & FE_DISPLAY_STATES) != 0) mFocusable.mState &= ~FE_DISPLAY_STATES;
    mFocusable.mState |= states;
    mFocusable.OnStateChange(mFocusable.mState);
    // Applies to the focus state as the sole display state of the call. The return then skips the
    // table's own widget state and ShowWindow, though the block above has already recorded the
    // focus.
    if ((states & FE_DISPLAY_STATES) == FE_STATE_FOCUS && mFocusName != 0) {
        // The named cell shows the focus in the table's place.
        if (cFEWidget* named = FindBelow(this, mFocusName)) {
            named->SetState(FE_STATE_FOCUS);
            return;
        }
    }
    cFEWidget::SetState(states);
    // ShowWindow gives each shown row its own display state, so it has to follow the base call,
    // which may have set the rows to the table's state. States outside the display group leave the
    // rows alone.
    if ((states & FE_DISPLAY_STATES) != 0 && mGrid != nullptr) ShowWindow();
}

void cFETableBase::ShowScrollState(uint32_t state) {
    // Cleared first, so that the state's animations play again on every step.
    mFocusable.mState &= ~state;
    cFEWidget::ClearState(state);
    SetState(state);
}

void cFETableBase::ReadCounts() {
    // Without a source the grid is the data: its rows are numbered from 0, and there are as many
    // as it has.
    mMinimumRow = 0;
    mRowCount = mGridRows;
}

cFEWidget* cFETableBase::GetRow(int32_t n) const {
    return mGrid != nullptr ? mGrid->GetNthChild(n, FE_TYPE_ANIM) : nullptr;
}

cFEWidget* cFETableBase::GetCell(int32_t row, int32_t column) const {
    const cFEWidget* widget = GetRow(row);
    return widget != nullptr ? widget->GetNthChild(column, FE_TYPE_ANIM) : nullptr;
}

int32_t cFETableBase::GridRowOfData(int32_t dataRow) const {
    // Rows that are the grid's own have the same number in both counts, even outside the window.
    // Otherwise, with first row 5 and 4 visible rows, data row 7 is grid row 2, and data row 9
    // gives -1.
    if (RowsAreGrid()) return dataRow >= 0 && dataRow < mGridRows ? dataRow : -1;
    const int32_t row = dataRow - mFirstRow;
    return row >= 0 && row < mVisibleRows ? row : -1;
}

bool cFETableBase::IsRowDisabled(int32_t row) const {
    // Widgets reused for changing data say nothing lasting about a data row, so only the range
    // decides here. The flag on the widget decides where the grid's rows are the data, as set from
    // the layout in Init.
    if (!RowsAreGrid()) return row < 0 || row >= GetRows();
    const cFEWidget* widget = GetRow(row);
    return widget == nullptr || widget->HasFlag(ROW_DISABLED);
}

// Climbs from the block's owner until the parent is the grid. The cell trails one level behind, so
// on arrival it is the row's child on that path; a block owned by the row itself leaves it null
// and yields column 0. The column is written only when a row is found, so a caller's starting
// value survives a result of -1.
int32_t cFETableBase::RowOfBlock(const cFEFocusable* block, int32_t* column) const {
    if (block == nullptr || mGrid == nullptr || block == &mFocusable) return -1;
    const cFEWidget* cell = nullptr;
    for (const cFEWidget* w = block->mOwner; w != nullptr; w = w->mParent) {
        if (w->mParent != mGrid) {
            cell = w;
            continue;
        }
        for (int32_t row = 0; row < mGridRows; ++row) {
            if (GetRow(row) != w) continue;
            if (column != nullptr) {
                *column = 0;
                for (int32_t c = 0; cell != nullptr && c < mColumnCount; ++c)
                    if (GetCell(row, c) == cell) *column = c;
            }
            return row;
        }
    }
    return -1;
}

int32_t cFETableBase::GetFocusedRow(int32_t controller) const {
    const cFEScreen* screen = mFocusable.mScreen;
    const cFEFocusable* block = screen != nullptr ? screen->GetFocusWidget(controller) : nullptr;
    if (block == nullptr) return -1;
    if (block == &mFocusable) return mFocusRow;
    const int32_t row = RowOfBlock(block, nullptr);
    if (row < 0) return -1;
    // The result is a data row: with first row 5, a focus in grid row 2 answers 7. The table's own
    // block answers mFocusRow, which is kept in that numbering already.
    return RowsAreGrid() ? row : row + mFirstRow;
}

void cFETableBase::StoreFirstRow(int32_t row) {
    if (row < 0) row = 0;
    // An unchanged first row returns before any widget moves; the shift below is relative, so it
    // must be applied once per change.
    if (row == mFirstRow) return;
    // Rows that are the grid's own move up or down as the window passes over them.
    if (RowsAreGrid())
        for (int32_t n = 0; n < mGridRows; ++n) {
            cFEWidget* widget = GetRow(n);
            // Uses the old mFirstRow, hence the assignment after the loop. Going from first row 0
            // to 2 with a spacing of 0.05 adds (0 - 2) * 0.05 = -0.1, so the rows move up by two
            // places.
            widget->mY += static_cast<float>(mFirstRow - row) * mRowSpacing;
            widget->mFlags |= TRANSFORM_DIRTY;
        }
    mFirstRow = row;
    dbLog("[FE] Table 0x%08x: first visible row %d\n", mNameHash, mFirstRow);
}

void cFETableBase::UpdateSlider() {
    if (mSlider == nullptr) return;
    const int32_t rows = GetRows();
    cFESelection& selection = mSlider->GetSelection();
    // One position for each possible first row: 10 rows with 4 visible give 7 positions, 0 to 6,
    // and the last shows rows 6 to 9. When all rows fit, one position is left.
    selection.SetCount(rows > mVisibleRows ? rows - mVisibleRows + 1 : 1);
    selection.SetIndex(mFirstRow, true);
}

void cFETableBase::ShowWindow() {
    const int32_t rows = GetRows();
    if (mEmpty != nullptr) mEmpty->SetFlag(VISIBLE, rows == 0);
    for (int32_t n = 0; n < mGridRows; ++n) {
        cFEWidget* widget = GetRow(n);
        const int32_t dataRow = RowsAreGrid() ? n : mFirstRow + n;
        // Over the grid's own rows the window slides, so with first row 2 and 4 visible, widgets 2
        // to 5 are inside. Reused rows stay put, and the first mVisibleRows widgets are the window
        // whatever the first row is.
        const bool inWindow = RowsAreGrid() ? n >= mFirstRow && n < mFirstRow + mVisibleRows : n < mVisibleRows;
        const bool holdsData = dataRow < rows;
        widget->SetFlag(VISIBLE, inWindow && holdsData);
        if (!holdsData) {
            // Rows past the data take no focus either.
            if (!RowsAreGrid()) widget->SetFlag(ROW_DISABLED, true);
            widget->SetState(FE_STATE_DISABLE);
            continue;
        }
        // The flag is rewritten only for reused rows, which may hold data again after a refresh;
        // for the grid's own rows it carries the layout's choice and must not be cleared here.
        if (!RowsAreGrid()) widget->SetFlag(ROW_DISABLED, false);
        if (!inWindow) continue;
        const bool disabled = widget->HasFlag(ROW_DISABLED);
        // mFocusRow counts data rows, so it is compared with dataRow and not with the widget's
        // place n.
        widget->SetState(disabled ? FE_STATE_DISABLE : (dataRow == mFocusRow ? FE_STATE_FOCUS : FE_STATE_NORMAL));
    }
}

// The order matters: the counts bound the first row, the first row decides which data fills the
// window, and ShowWindow then sets visibility and states from all of them. If 20 rows shrink to 6
// with 4 visible, a first row of 10 becomes 2, and for reused rows a focus on 15 becomes 5.
void cFETableBase::Refresh() {
    ReadCounts();
    const int32_t rows = GetRows();
    const int32_t last = rows - mVisibleRows > 0 ? rows - mVisibleRows : 0;
    StoreFirstRow(mFirstRow > last ? last : mFirstRow);
    if (mFocusRow >= (RowsAreGrid() ? mGridRows : rows)) mFocusRow = rows > 0 ? rows - 1 : 0;
    FillWindow();
    UpdateSlider();
    // The scroll bar shows only while some rows lie outside the window.
    if (mScrollBar != nullptr) mScrollBar->SetFlag(VISIBLE, mVisibleRows < rows);
    ShowWindow();
}

void cFETableBase::SetFirstRow(int32_t row) {
    const int32_t rows = GetRows();
    const int32_t last = rows - mVisibleRows > 0 ? rows - mVisibleRows : 0;
    // With 10 rows and 4 visible, a request for row 8 becomes 6, so that the window ends on the
    // last row.
    row = row < 0 ? 0 : (row > last ? last : row);
    if (mSlider != nullptr) {
        // The slider's disabled positions are stepped over.
        UpdateSlider();
        mSlider->GetSelection().SetIndex(row, false);
        // Read back because the slider may have settled on another position than the one asked
        // for; the table follows it. UpdateSlider ran first so that the request is judged against
        // the present number of positions.
        row = mSlider->GetSelection().GetIndex();
    }
    StoreFirstRow(row);
    UpdateSlider();
    FillWindow();
    ShowWindow();
}

// Scrolls no further than needed: with first row 0 and 4 visible, row 6 makes row 3 the first, so
// rows 3 to 6 show. A row inside the window changes nothing.
void cFETableBase::EnsureVisible(int32_t row) {
    if (row < mFirstRow)
        SetFirstRow(row);
    else if (row >= mFirstRow + mVisibleRows)
        SetFirstRow(row - mVisibleRows + 1 > 0 ? row - mVisibleRows + 1 : 0);
}

bool cFETableBase::MoveRow(int32_t direction) {
    const int32_t rows = RowsAreGrid() ? mGridRows : GetRows();
    if (rows <= 0 || direction == 0) return false;
    // A stale or negative focus row is brought into range first, since the loop relies on meeting
    // this start again to know it has gone all the way round.
    const int32_t start = mFocusRow < 0 ? 0 : (mFocusRow >= rows ? rows - 1 : mFocusRow);
    int32_t row = start;
    for (int32_t tried = 0; tried < rows; ++tried) {
        row += direction > 0 ? 1 : -1;
        // The move wraps: from row 4 of 5, a step down tries row 0, and if that is disabled, row
        // 1. A single row comes straight back to the start and returns false.
        if (row >= rows) row = 0;
        if (row < 0) row = rows - 1;
        if (row == start) return false;
        if (!IsRowDisabled(row)) break;
    }
    if (IsRowDisabled(row)) return false;
    // Set before EnsureVisible, whose scrolling ends in ShowWindow and would otherwise highlight
    // the old row.
    mFocusRow = row;
    dbLog("[FE] Table 0x%08x: focus on row %d\n", mNameHash, row);
    EnsureVisible(row);
    // Converted after the scroll, since for reused rows the answer depends on the new mFirstRow.
    const int32_t gridRow = GridRowOfData(row);
    cFEWidget* widget = GetRow(gridRow);
    if (widget != nullptr && TakesFocus(widget->GetType()) && mFocusable.mScreen != nullptr)
        mFocusable.mScreen->SetFocusAllControllers(widget->GetFocusable());
    ShowWindow();
    return true;
}

// The row is a grid row, not a data row. The row widget is preferred as the focus target, then its
// cell in the column; when neither takes the focus, the table records row and column itself and
// shows the highlight. A focusable target without a screen to set it on fails.
bool cFETableBase::FocusRow(int32_t row, int32_t column, int32_t slot) {
    cFEWidget* widget = GetRow(row);
    if (widget == nullptr) return false;
    cFEScreen* screen = mFocusable.mScreen;
    cFEWidget* target = nullptr;
    if (TakesFocus(widget->GetType()))
        target = widget;
    else if (cFEWidget* cell = GetCell(row, column); cell != nullptr && TakesFocus(cell->GetType()))
        target = cell;
    if (target != nullptr && screen != nullptr) return screen->SetFocus(target->GetFocusable(), slot);
    if (target != nullptr) return false;
    mFocusRow = RowsAreGrid() ? row : row + mFirstRow;
    mFocusColumn = column;
    ShowWindow();
    return true;
}

bool cFETableBase::RunWidgetAction(uint32_t target, int32_t, int32_t slot) {
    const int32_t rows = GetRows();
    cFEScreen* screen = mFocusable.mScreen;
    cFEFocusable* focused = nullptr;
    // A valid slot means that controller's focus; any other value, ALL_SLOTS included, falls back
    // on the first focus the screen reports.
    if (screen != nullptr)
        focused = slot >= 0 && slot < cFEScreen::NUM_SLOTS ? screen->GetFocusWidget(slot) : screen->GetFirstFocus();
    int32_t column = mFocusColumn;
    // Leaves the column at mFocusColumn when the focus is outside the rows, and sets it to the
    // focused cell's column otherwise. A grid row of -1 then tells the branches below that the
    // table keeps the focus by its own numbers.
    const int32_t focusedGridRow = RowOfBlock(focused, &column);

    if (target == TARGET_SCROLL_UP || target == TARGET_SCROLL_DOWN) {
        const bool up = target == TARGET_SCROLL_UP;
        // With 10 rows and 4 visible, first row 6 cannot go down, as 7 > 6. Returning false leaves
        // the action unhandled, so a derived table can still try it.
        if (up ? mFirstRow <= 0 : mFirstRow + 1 > rows - mVisibleRows) return false;
        const int32_t step = up ? -1 : 1;
        // The new first row is stored before the slider and the cells are updated, because both
        // read mFirstRow.
        StoreFirstRow(mFirstRow + step);
        ShowScrollState(up ? FE_STATE_DECREASE : FE_STATE_INCREASE);
        UpdateSlider();
        FillWindow();
        // The focus stays at its place in the window: on the row now there.
        if (RowsAreGrid()) {
            // The grid's own rows have moved under the window, so the focus has to move on to the
            // neighbour: from grid row 2, scrolling down focuses grid row 3.
            if (focusedGridRow >= 0) {
                FocusRow(focusedGridRow + step, column, slot);
            } else {
                mFocusRow += step;
            }
        } else if (focusedGridRow < 0) {
            mFocusRow += step;
        } else if (focused != nullptr && slot != cFEScreen::ALL_SLOTS) {
            // A reused row keeps the focus while its data changes beneath it, so its focus event
            // is run again for the row now shown. The event is run for one slot, which is why
            // ALL_SLOTS is left out.
            focused->RunEvent(cFEFocusable::ON_FOCUS, slot);
        }
        ShowWindow();
        return true;
    }
    if (target == TARGET_SCROLL_LEFT || target == TARGET_SCROLL_RIGHT) {
        const bool left = target == TARGET_SCROLL_LEFT;
        const int32_t columns = ColumnsInUse();
        if (left ? mFirstColumn <= 0 : mFirstColumn + 1 > columns - mVisibleColumns) return false;
        // cFETable adds mFirstColumn to the cell's column when it chooses a source, so the same
        // cells show the neighbouring sources once FillWindow runs.
        mFirstColumn += left ? -1 : 1;
        ShowScrollState(left ? FE_STATE_DECREASE : FE_STATE_INCREASE);
        if (mSlider != nullptr) mSlider->GetSelection().Step(!left, 1);
        FillWindow();
        if (focused != nullptr && focusedGridRow >= 0 && slot != cFEScreen::ALL_SLOTS)
            focused->RunEvent(cFEFocusable::ON_FOCUS, slot);
        return true;
    }
    if (target == TARGET_FOCUS_UP || target == TARGET_FOCUS_DOWN) {
        const int32_t step = target == TARGET_FOCUS_UP ? -1 : 1;
        // The real focus decides when it lies in a row. Otherwise mFocusRow is mapped into the
        // window, and for reused rows a focus row scrolled out of view gives -1, which ends the
        // move.
        const int32_t from = focusedGridRow >= 0 ? focusedGridRow : GridRowOfData(mFocusRow);
        if (from < 0) return false;
        const int32_t to = from + step;
        // For reused rows the data may end before the window does: with 3 rows in a window of 4,
        // moving to place 3 fails because 0 + 3 is not below 3.
        const bool inWindow = RowsAreGrid() ? to >= mFirstRow && to < mFirstRow + mVisibleRows
                                            : to >= 0 && to < mVisibleRows && mFirstRow + to < rows;
        // IsRowDisabled expects a data row, hence the added first row. Unlike MoveRow, this move
        // neither wraps nor passes over a disabled neighbour; it simply fails.
        if (!inWindow || IsRowDisabled(RowsAreGrid() ? to : mFirstRow + to)) return false;
        return FocusRow(to, column, slot);
    }
    if (target == TARGET_FOCUS_LEFT || target == TARGET_FOCUS_RIGHT) {
        const int32_t to = column + (target == TARGET_FOCUS_LEFT ? -1 : 1);
        if (to < 0 || to >= mColumnCount || to < mFirstColumn || to >= mFirstColumn + mVisibleColumns) return false;
        const int32_t row = focusedGridRow >= 0 ? focusedGridRow : GridRowOfData(mFocusRow);
        cFEWidget* cell = GetCell(row, to);
        if (cell == nullptr) return false;
        if (TakesFocus(cell->GetType()) && screen != nullptr) return screen->SetFocus(cell->GetFocusable(), slot);
        // A cell that takes no focus leaves the screen's focus where it is, and just the table's
        // own column changes.
        mFocusColumn = to;
        return true;
    }
    return false;
}

// ---- cFETable ----

void cFETable::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (key.mHash == KEY_CUSTOM_DATA) {
        value.CopyTo(mCustomName, NAME_LENGTH);
        return;
    }
    if (key.mHash == KEY_DATA_ROW) {
        value.CopyTo(mRowName, NAME_LENGTH);
        return;
    }
    if (key.mHash == KEY_DATA_COL) {
        // One source per occurrence, as many as there are column slots.
        if (mColumnNameCount < MAX_COLUMNS) {
            // The occurrence order is the column order: Init binds the first name to source 0, the
            // second to source 1, and so on.
            value.CopyTo(mColumnNames[mColumnNameCount++], NAME_LENGTH);
        } else if (!mColumnsFullLogged) {
            mColumnsFullLogged = true;
            dbLog("[FE] Table 0x%08x: more than %d \"DataCol\" sources, the rest ignored\n", mNameHash, MAX_COLUMNS);
        }
        return;
    }
    cFETableBase::SetValueForKey(key, value);
}

void cFETable::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFETableBase::Init(screen, drawCounter);
    mParameter = screen != nullptr ? screen->mValue : 0;
    mCustomSource = mCustomName[0] != '\0' ? Source(cFEScreen::BindCustomData(this, mCustomName, mParameter)) : nullptr;
    // The custom source may replace the parameter taken from the screen, so it is bound and read
    // before the row and column sources, which are bound with the result.
    if (mCustomSource != nullptr) mParameter = mCustomSource->GetValue(0, mParameter).mInteger;
    mRowSource = mRowName[0] != '\0' ? Source(cFEScreen::BindCustomData(this, mRowName, mParameter)) : nullptr;
    mColumnSourceCount = mColumnNameCount;
    // A name that yields no source still keeps its slot, so the columns after it do not shift;
    // FillCell passes over a null source.
    for (int32_t c = 0; c < mColumnNameCount; ++c)
        mColumnSources[c] = Source(cFEScreen::BindCustomData(this, mColumnNames[c], mParameter));
    // Must run before Refresh: the formats are read from the texts the layout gave the first row,
    // and filling the cells overwrites those texts.
    TakeFormats();
    Refresh();
}

void cFETable::ReadCounts() {
    if (mRowSource == nullptr) {
        cFETableBase::ReadCounts();
        return;
    }
    const int32_t count = mRowSource->GetCount();
    mRowCount = count > 0 ? count : 0;
    mMinimumRow = mRowSource->GetMinimum();
    // The count includes the rows before the minimum: a count of 10 with a minimum of 2 makes
    // source rows 2 to 9 the ones shown. A minimum outside 0 to the count is ignored.
    if (mMinimumRow < 0 || mMinimumRow > mRowCount) mMinimumRow = 0;
}

void cFETable::RefreshData(int32_t param) {
    Refresh();
    cFEWidget::RefreshData(param);
}

bool cFETable::RunWidgetAction(uint32_t target, int32_t parameter, int32_t slot) {
    bool handled = cFETableBase::RunWidgetAction(target, parameter, slot);
    // These two targets go through MoveRow, so they wrap at the ends and pass over disabled rows.
    if (!handled && (target == TARGET_PREV_ROW || target == TARGET_NEXT_ROW))
        handled = MoveRow(target == TARGET_PREV_ROW ? -1 : 1);
    // A handled action makes the table read its row source again, so changes in its count or
    // values show up at the next step.
    if (handled && mRowSource != nullptr) Refresh();
    return handled;
}

// The first row is the pattern for all the others: a format found in its cell applies to that
// column in each row. The loop ends at the first column without a cell.
void cFETableBase::TakeFormats() {
    for (int32_t c = 0; c < MAX_COLUMNS && GetRow(0) != nullptr; ++c) {
        cFEWidget* cell = GetCell(0, c);
        if (cell == nullptr) break;
        for (int32_t kind = CELL_INTEGER; kind <= CELL_TEXT; ++kind) {
            // Cleared first, so a child that is absent, is no text or has no matching conversion
            // leaves an empty format, and ShowValue uses its default.
            mFormats[c][kind][0] = '\0';
            cFEWidget* child = cell->FindChild(CELL_NAMES[kind]);
            if (child == nullptr || !IsTextClass(child->GetType())) continue;
            // A text the layout gave the child is its format when it has a conversion of its kind.
            const char* text = static_cast<cFEText*>(child)->GetText();
            using eKind = tFEFormatArg::eKind;
            // An integer child accepts a signed or an unsigned conversion: "Lap %d" becomes the
            // format, while a plain "0" is taken as sample text and leaves it empty.
            const bool numeric = kind == CELL_INTEGER ? FindFirstConversion(text, eKind::INTEGER, eKind::UNSIGNED) != 0
                                                      : FindFirstConversion(text, eKind::FLOAT, eKind::FLOAT) != 0;
            if (kind == CELL_TEXT ? FindFirstConversion(text, eKind::TEXT, eKind::TEXT) != 0 : numeric)
                CopyCut(mFormats[c][kind], CELL_LENGTH, text);
        }
    }
}

void cFETable::FillWindow() {
    // Without column sources the cells keep what the layout gave them.
    if (mColumnSourceCount == 0) return;
    const int32_t rows = GetRows();
    // The grid's own rows are all filled, also those outside the window, because scrolling merely
    // moves them into view.
    const int32_t shown = RowsAreGrid() ? mGridRows : mVisibleRows;
    for (int32_t r = 0; r < shown; ++r) {
        const int32_t dataRow = RowsAreGrid() ? r : mFirstRow + r;
        if (dataRow >= rows) continue;
        for (int32_t c = 0; c < mVisibleColumns; ++c) FillCell(r, c);
    }
}

void cFETable::FillCell(int32_t windowRow, int32_t column) {
    // From the place in the window to the source's row: first row 4, window row 1 and minimum 2
    // give row 7. The bound below is therefore mRowCount, which counts from the source's row 0.
    const int32_t dataRow = (RowsAreGrid() ? windowRow : mFirstRow + windowRow) + mMinimumRow;
    if (windowRow < 0 || dataRow >= mRowCount) return;
    const int32_t sourceColumn = mFirstColumn + column;
    const cFEDataSource* source = GetColumnSource(sourceColumn);
    if (source == nullptr) return;
    // The row source translates the row: if its value for row 7 is 42, the column sources are
    // asked for 42. Without a row source they get the row number itself.
    const int32_t rowValue = mRowSource != nullptr ? mRowSource->GetValue(dataRow, mParameter).mInteger : dataRow;
    cFEWidget* cell = GetCell(windowRow, column);
    if (cell == nullptr) return;
    // Null past the buffers, which stops text alone; bitmaps, lists, meters and nested tables need
    // no buffer and are still updated.
    char* out = windowRow < MAX_CELL_ROWS && column < MAX_COLUMNS ? mCells[windowRow][column] : nullptr;
    ShowValue(cell, column, source->GetValue(rowValue, mParameter), out);
}

void cFETableBase::ShowValue(cFEWidget* cell, int32_t column, const tFEDataValue& value, char* out) {
    // Any kind other than a fraction or a text, KIND_UNSIGNED included, goes to the child named
    // for integers. The kind picks the child, and the child's type then decides how the value is
    // shown.
    const int32_t kind = value.mKind == tFEDataValue::FRACTION
                             ? CELL_FLOAT
                             : (value.mKind == tFEDataValue::TEXT ? CELL_TEXT : CELL_INTEGER);
    cFEWidget* child = cell->FindChild(CELL_NAMES[kind]);
    if (child == nullptr) return;
    const int32_t type = child->GetType();
    if (IsTextClass(type)) {
        // The cell's own buffer keeps the text; a cell past the buffers shows nothing new.
        if (out == nullptr || column < 0 || column >= MAX_COLUMNS) return;
        const char* format = mFormats[column][kind][0] != '\0' ? mFormats[column][kind] : nullptr;
        if (kind == CELL_TEXT) {
            const char* text = value.mText != nullptr ? value.mText : "";
            if (format != nullptr)
                FormatText(out, CELL_LENGTH, format, {text});
            else
                CopyCut(out, CELL_LENGTH, text);
        } else if (kind == CELL_FLOAT) {
            FormatText(out, CELL_LENGTH, format != nullptr ? format : "%f", {value.mFraction});
        } else if (value.mKind == KIND_UNSIGNED) {
            // The value is stored signed, so the cast matters: a stored -1 prints as 4294967295
            // with the default format.
            FormatText(out, CELL_LENGTH, format != nullptr ? format : "%u", {static_cast<uint32_t>(value.mInteger)});
        } else {
            FormatText(out, CELL_LENGTH, format != nullptr ? format : "%d", {value.mInteger});
        }
        // A text shown already is not laid out again: most refreshes change few cells.
        auto* text = static_cast<cFEText*>(child);
        if (std::strcmp(text->GetText(), out) != 0) text->SetText(out);
        return;
    }
    switch (type) {
        case FE_TYPE_BITMAP:
            // For a bitmap the integer is a switch: 0 hides it, and any other value shows it.
            if (kind == CELL_INTEGER) child->SetFlag(VISIBLE, value.mInteger != 0);
            break;
        case FE_TYPE_TEXT_LIST: {
            auto* list = static_cast<cFETextList*>(child);
            if (kind == CELL_INTEGER) SelectWithin(list->GetSelection(), value.mInteger);
            if (kind == CELL_TEXT) {
                const int32_t entry = list->FindEntry(value.mText);
                // A text that matches no entry leaves the selection as it was.
                if (entry >= 0) list->GetSelection().SetIndex(entry, false);
            }
            break;
        }
        case FE_TYPE_BITMAP_LIST:
            if (kind == CELL_INTEGER) SelectWithin(static_cast<cFEBitmapList*>(child)->GetSelection(), value.mInteger);
            break;
        case FE_TYPE_METER:
            if (kind == CELL_INTEGER) SelectWithin(static_cast<cFEMeter*>(child)->GetSelection(), value.mInteger);
            break;
        case FE_TYPE_TABLE:
        case FE_TYPE_GENERIC_TABLE:
            // A table inside a cell receives the integer through SetTableValue, which in the
            // generic table writes it on to its source.
            if (kind == CELL_INTEGER) static_cast<cFETableBase*>(child)->SetTableValue(value.mInteger);
            break;
        default: break;
    }
}

const char* cFETable::GetCellText(int32_t gridRow, int32_t column) const {
    // Out of range answers an empty string, not null. Otherwise the pointer leads into the table's
    // own buffer, whose text changes when the cell is filled again.
    if (gridRow < 0 || gridRow >= MAX_CELL_ROWS || column < 0 || column >= MAX_COLUMNS) return "";
    return mCells[gridRow][column];
}

// ---- The column configuration registry ----

bool gFETableChanged = false;

cFETableConfigRegistry* cFETableConfigRegistry::Instance() {
    static cFETableConfigRegistry* registry = nullptr;
    if (registry == nullptr) {
        const cFEManager* manager = cFEManager::Instance();
        // Created on first use and shared from then on. Without a manager it goes to heap 0 in
        // permanent mode.
        registry = new (MAP_FE, manager != nullptr ? manager->GetHeap() : 0,
                        manager != nullptr ? manager->GetAllocationMode() : MEM_PERM) cFETableConfigRegistry;
    }
    return registry;
}

bool cFETableConfigRegistry::RegisterColumn(const char* customData, cFECustomScreen* provider, int32_t param,
                                            const int32_t values[NUM_COLUMN_VALUES]) {
    if (customData == nullptr) return false;
    const char* colon = std::strchr(customData, ':');
    // The text before the first colon names the provider and the rest the column: "Stats:Speed"
    // asks for the hashes of "Stats" (5 characters) and "Speed". The source is obtained before any
    // slot is touched, so a failed registration leaves the registry unchanged.
    void* source = colon != nullptr && provider != nullptr
                       ? provider->CreateDataProvider(HashName(customData, static_cast<int32_t>(colon - customData)),
                                                      HashName(colon + 1), param)
                       : nullptr;
    if (source == nullptr) {
        dbLog("[FE] Table column %s: no source answers it, not registered\n", customData);
        return false;
    }
    const uint32_t nameHash = HashName(customData);
    // A name registered before reuses its slot, even when the registry is full; tables that hold
    // the slot's address then see the new source and values.
    tDataColumn* column = const_cast<tDataColumn*>(FindColumn(nameHash));
    if (column == nullptr) {
        if (mColumnCount >= MAX_DATA_COLUMNS) {
            dbLog("[FE] Table column %s: %d columns are registered already\n", customData, MAX_DATA_COLUMNS);
            return false;
        }
        column = &mColumns[mColumnCount++];
    }
    column->mNameHash = nameHash;
    column->mSource = Source(source);
    // Without values the column gets zeros. LayOutColumns reads the first one as a width in
    // characters, and zero leaves the width to the header's text.
    for (int32_t i = 0; i < NUM_COLUMN_VALUES; ++i) column->mValues[i] = values != nullptr ? values[i] : 0;
    return true;
}

bool cFETableConfigRegistry::RegisterConfiguration(const char* name, const char* const* columns, int32_t count) {
    if (name == nullptr) return false;
    const uint32_t nameHash = HashName(name);
    tConfiguration* configuration = const_cast<tConfiguration*>(FindConfiguration(nameHash));
    if (configuration == nullptr) {
        if (mConfigurationCount >= MAX_CONFIGURATIONS) {
            dbLog("[FE] Table configuration %s: %d configurations are registered already\n", name, MAX_CONFIGURATIONS);
            return false;
        }
        configuration = &mConfigurations[mConfigurationCount++];
    }
    *configuration = tConfiguration();
    // The entry was reset just above, so registering a name again with fewer columns leaves none
    // of the old ones behind.
    configuration->mNameHash = nameHash;
    // Null names are dropped without a gap: "a", null, "b" gives two columns. Names alone are
    // stored, so the columns may be registered later, as long as that happens before a table's
    // Init looks them up.
    for (int32_t i = 0; i < count && i < MAX_CONFIGURATION_COLUMNS && columns != nullptr; ++i)
        if (columns[i] != nullptr) configuration->mColumns[configuration->mColumnCount++] = HashName(columns[i]);
    return true;
}

const cFETableConfigRegistry::tDataColumn* cFETableConfigRegistry::FindColumn(uint32_t nameHash) const {
    for (int32_t i = 0; i < mColumnCount; ++i)
        if (mColumns[i].mNameHash == nameHash) return &mColumns[i];
    return nullptr;
}

const cFETableConfigRegistry::tConfiguration* cFETableConfigRegistry::FindConfiguration(uint32_t nameHash) const {
    for (int32_t i = 0; i < mConfigurationCount; ++i)
        if (mConfigurations[i].mNameHash == nameHash) return &mConfigurations[i];
    return nullptr;
}

// Entries are reset in place. A generic table keeps the addresses FindColumn gave it, so its
// columns change under it here, and it takes up new registrations reliably only when its Init
// looks the names up again.
void cFETableConfigRegistry::Clear() {
    for (tConfiguration& configuration : mConfigurations) configuration = tConfiguration();
    for (tDataColumn& column : mColumns) column = tDataColumn();
    mConfigurationCount = 0;
    mColumnCount = 0;
}

// ---- cFEGenericTable ----

namespace {

constexpr uint32_t KEY_CONFIG_NAME = HashName("ConfigName");
constexpr uint32_t NAME_HEADER = HashName("header");
constexpr uint32_t TARGET_SORT = HashName("Sort");

// The child of the widget named by the pattern with n ("tc%d", "tr%d").
cFEWidget* NamedChild(cFEWidget* widget, const char* pattern, int32_t n) {
    if (widget == nullptr) return nullptr;
    char name[16];
    std::snprintf(name, sizeof(name), pattern, n);
    // Compared with the direct children alone, unlike FindBelow, so the numbered rows or cells of
    // a table nested deeper are not taken for this one's.
    const uint32_t hash = HashName(name);
    for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
        if (child->mNameHash == hash) return child;
    return nullptr;
}

}  // namespace

cFEGenericTable::~cFEGenericTable() {
    delete[] mOrder;
    delete[] mSortKeys;
}

void cFEGenericTable::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (key.mHash == KEY_CONFIG_NAME) {
        value.CopyTo(mConfigName, NAME_LENGTH);
    } else if (key.mHash == KEY_CUSTOM_DATA) {
        value.CopyTo(mCustomName, NAME_LENGTH);
    } else if (key.mHash == KEY_DATA_ROW) {
        value.CopyTo(mRowName, NAME_LENGTH);
    } else if (key.mHash == KEY_DATA_COL) {
        if (mColumnNameCount < MAX_COLUMNS) value.CopyTo(mColumnNames[mColumnNameCount++], NAME_LENGTH);
    } else {
        cFETableBase::SetValueForKey(key, value);
    }
}

void cFEGenericTable::FindRows() {
    mHeader = FindBelow(this, NAME_HEADER);
    mHeaderCount = 0;
    // The numbering must run from 0 without a gap: tc0, tc1 and tc3 count as two columns. The
    // assignment in the condition stores null at the first number not found.
    while (mHeaderCount < MAX_NAMED && (mHeaderColumns[mHeaderCount] = NamedChild(mHeader, "tc%d", mHeaderCount)))
        ++mHeaderCount;
    mGridRows = 0;
    while (mGridRows < MAX_NAMED && (mRows[mGridRows] = NamedChild(mGrid, "tr%d", mGridRows))) ++mGridRows;
    // The whole array is written, with null past the last row, so attaching again leaves no cell
    // pointer from an earlier layout.
    for (int32_t r = 0; r < MAX_NAMED; ++r)
        for (int32_t c = 0; c < MAX_NAMED; ++c)
            mCellWidgets[r][c] = r < mGridRows ? NamedChild(mRows[r], "tc%d", c) : nullptr;
}

void cFEGenericTable::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFETableBase::Init(screen, drawCounter);
    // The base counted the children of the first row; here the numbered header columns decide, so
    // the visible columns are bounded anew against them.
    mColumnCount = mHeaderCount;
    if (mVisibleColumns <= 0 || mVisibleColumns > mHeaderCount) mVisibleColumns = mHeaderCount;
    mParameter = screen != nullptr ? screen->mValue : 0;
    mCustomSource = mCustomName[0] != '\0' ? Source(cFEScreen::BindCustomData(this, mCustomName, mParameter)) : nullptr;
    if (mCustomSource != nullptr) mParameter = mCustomSource->GetValue(0, mParameter).mInteger;
    mSource = mRowName[0] != '\0' ? static_cast<cFEDataSource*>(cFEScreen::BindCustomData(this, mRowName, mParameter))
                                  : nullptr;
    // The columns of the registered configuration, else each column name among the registered columns.
    const cFETableConfigRegistry* registry = cFETableConfigRegistry::Instance();
    const cFETableConfigRegistry::tConfiguration* configuration =
        registry != nullptr && mConfigName[0] != '\0' ? registry->FindConfiguration(HashName(mConfigName)) : nullptr;
    // A configuration that is found takes precedence over the layout's column names, even when it
    // has fewer columns. Places past its end get name 0 and so a null column, which LayOutColumns
    // hides.
    for (int32_t c = 0; c < MAX_NAMED; ++c) {
        uint32_t name = 0;
        if (configuration != nullptr)
            name = c < configuration->mColumnCount ? configuration->mColumns[c] : 0;
        else if (c < mColumnNameCount)
            name = HashName(mColumnNames[c]);
        mColumns[c] = registry != nullptr && name != 0 ? registry->FindColumn(name) : nullptr;
    }
    TakeFormats();
    ReadCounts();
    // Has to come before Refresh, because FillWindow skips columns that mShown does not yet mark
    // as shown.
    LayOutColumns();
    Refresh();
}

void cFEGenericTable::ReadCounts() {
    if (mSource == nullptr) {
        cFETableBase::ReadCounts();
        return;
    }
    const int32_t count = mSource->GetCount();
    mRowCount = count > 0 ? count : 0;
    mMinimumRow = mSource->GetMinimum();
    if (mMinimumRow < 0 || mMinimumRow > mRowCount) mMinimumRow = 0;
    // The order is rebuilt only when the number of rows changes, so a refresh with the same count
    // keeps the user's sorting.
    if (mOrderCount != GetRows()) MakeOrder();
}

void cFEGenericTable::MakeOrder() {
    const int32_t rows = GetRows();
    delete[] mOrder;
    delete[] mSortKeys;
    mOrder = nullptr;
    mSortKeys = nullptr;
    mOrderCount = 0;
    if (rows <= 0) return;
    const cFEManager* manager = cFEManager::Instance();
    const int32_t heap = manager != nullptr ? manager->GetHeap() : 0;
    const uint32_t mode = manager != nullptr ? manager->GetAllocationMode() : MEM_TEMP;
    // Twice the rows: the first half is the order in use, the second half the working copy
    // SortByColumn calls previous. For 100 rows, entries 100 to 199 are the copy.
    mOrder = new (MAP_FE, heap, mode) int32_t[static_cast<size_t>(rows) * 2];
    // The keys a sort orders, kept with the order so that sorting allocates nothing.
    mSortKeys = new (MAP_FE, heap, mode) uint64_t[static_cast<size_t>(rows)];
    // Both arrays or neither. With mOrderCount left at 0, FillWindow shows the rows in their
    // natural order, SortByColumn does nothing to them, and the next ReadCounts tries again.
    if (mOrder == nullptr || mSortKeys == nullptr) {
        delete[] mOrder;
        delete[] mSortKeys;
        mOrder = nullptr;
        mSortKeys = nullptr;
        return;
    }
    mOrderCount = rows;
    // The entries are row numbers of the source, not places: a minimum of 2 gives 2, 3, 4 and so
    // on.
    for (int32_t i = 0; i < rows; ++i) mOrder[i] = mMinimumRow + i;
}

void cFEGenericTable::RefreshData(int32_t param) {
    Refresh();
    LayOutColumns();
    cFEWidget::RefreshData(param);
}

void cFEGenericTable::LayOutColumns() {
    const float gridWidth = mGrid != nullptr && mGrid->mWidth > 0.0f ? mGrid->mWidth : 1.0f;
    float x = 0.0f;
    for (int32_t c = 0; c < mHeaderCount; ++c) {
        const bool scrolled = c >= mFixedColumns;
        const int32_t place = scrolled ? c - mFirstColumn : c;
        // Fixed columns keep their place and the others slide behind them. With 1 fixed, first
        // column 2 and 4 visible, column 0 is at place 0; columns 1 and 2 land at -1 and 0, below
        // the fixed limit, and are hidden; columns 3 to 5 take places 1 to 3; column 6 reaches 4
        // and is hidden.
        mShown[c] = mColumns[c] != nullptr && place >= (scrolled ? mFixedColumns : 0) && place < mVisibleColumns;
        float width = 0.0f;
        if (mShown[c]) {
            // The header's text or the configured characters of "K" in its font, whichever is wider.
            cFEWidget* text = mHeaderColumns[c]->FindChild(NAME_TEXT);
            if (text != nullptr && IsTextClass(text->GetType())) {
                const auto* header = static_cast<const cFEText*>(text);
                const float letters = static_cast<float>(mColumns[c]->mValues[0]) * header->MeasureText("K");
                width = header->GetTextWidth() > letters ? header->GetTextWidth() : letters;
            }
        }
        // Row -1 stands for the header cell, so the header and the cells under it get the same x
        // and visibility.
        for (int32_t r = -1; r < mGridRows; ++r) {
            cFEWidget* cell = r < 0 ? mHeaderColumns[c] : GetCell(r, c);
            if (cell == nullptr) continue;
            cell->SetFlag(VISIBLE, mShown[c]);
            if (!mShown[c]) continue;
            cell->mX = x;
            cell->mFlags |= TRANSFORM_DIRTY;
        }
        // Positions are shares of the grid's width: a column 200 wide in a grid of 800 moves the
        // next one by 0.25. A hidden column has width 0 and leaves no gap.
        x += width / gridWidth;
    }
}

void cFEGenericTable::FillWindow() {
    const int32_t rows = GetRows();
    for (int32_t r = 0; r < mVisibleRows && r < mGridRows; ++r) {
        const int32_t place = mFirstRow + r;
        if (place >= rows || mSource == nullptr) continue;
        // The place on screen goes through the sorted order to the source's row, and that number
        // is passed straight to the column sources. Without an order the rows follow the minimum
        // in sequence.
        const int32_t dataRow = place < mOrderCount ? mOrder[place] : mMinimumRow + place;
        for (int32_t c = 0; c < mHeaderCount; ++c) {
            if (!mShown[c] || mColumns[c] == nullptr || mColumns[c]->mSource == nullptr) continue;
            cFEWidget* cell = GetCell(r, c);
            if (cell == nullptr) continue;
            ShowValue(cell, c, mColumns[c]->mSource->GetValue(dataRow, mParameter), mCells[r][c]);
        }
    }
}

cFEWidget* cFEGenericTable::GetCell(int32_t row, int32_t column) const {
    return row >= 0 && row < mGridRows && column >= 0 && column < MAX_NAMED ? mCellWidgets[row][column] : nullptr;
}

const char* cFEGenericTable::GetCellText(int32_t gridRow, int32_t column) const {
    if (gridRow < 0 || gridRow >= MAX_NAMED || column < 0 || column >= MAX_NAMED) return "";
    return mCells[gridRow][column];
}

int32_t cFEGenericTable::Compare(const tFEDataValue& first, const tFEDataValue& second) {
    // Values of different kinds are ordered by the kind's number, so a mixed column still has a
    // definite order.
    if (first.mKind != second.mKind) return first.mKind < second.mKind ? -1 : 1;
    switch (first.mKind) {
        case tFEDataValue::FRACTION:
            return first.mFraction < second.mFraction ? -1 : (second.mFraction < first.mFraction ? 1 : 0);
        case tFEDataValue::TEXT: {
            const int32_t order =
                std::strcmp(first.mText != nullptr ? first.mText : "", second.mText != nullptr ? second.mText : "");
            return order < 0 ? -1 : (order > 0 ? 1 : 0);
        }
        case KIND_UNSIGNED: {
            // Compared as unsigned, so a stored -1 ranks above 1 as 4294967295.
            const auto x = static_cast<uint32_t>(first.mInteger);
            const auto y = static_cast<uint32_t>(second.mInteger);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        default: return first.mInteger < second.mInteger ? -1 : (first.mInteger > second.mInteger ? 1 : 0);
    }
}

namespace {

// A number of one kind as an unsigned key in the same order: signed integers with their sign bit turned
// over, floats by their bits (negative ones inverted).
uint32_t NumberKey(const tFEDataValue& value) {
    if (value.mKind == tFEDataValue::FRACTION) {
        uint32_t bits;
        std::memcpy(&bits, &value.mFraction, sizeof(bits));
        // 1.0 has the bits 0x3F800000 and gets 0xBF800000; -1.0 gets 0x407FFFFF and -2.0 gets
        // 0x3FFFFFFF, so the order is -2, -1, 1. Negative zero comes just below zero, although
        // Compare treats the two as equal.
        return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    }
    if (value.mKind == cFETableBase::KIND_UNSIGNED) return static_cast<uint32_t>(value.mInteger);
    // -1 becomes 0x7FFFFFFF, 0 becomes 0x80000000 and 1 becomes 0x80000001.
    return static_cast<uint32_t>(value.mInteger) ^ 0x80000000u;
}

}  // namespace

void cFEGenericTable::SortByColumn(int32_t column) {
    if (column < 0 || column >= mHeaderCount) return;
    // The same column again turns the direction round, and another column starts upward. Both are
    // recorded even when there is nothing to sort.
    mSortDirection = column == mSortColumn ? -mSortDirection : 1;
    mSortColumn = column;
    const cFEDataSource* source = mColumns[column] != nullptr ? mColumns[column]->mSource : nullptr;
    if (mOrder == nullptr || mOrderCount < 2 || source == nullptr) return;
    // Each row's value is read once, in the present order, and the sort compares what was read: a source
    // whose values change while it is asked cannot make the order inconsistent. Rows of equal values keep
    // their order either way.
    int32_t* previous = mOrder + mOrderCount;
    int32_t kind = -1;
    bool numbers = true;
    for (int32_t i = 0; i < mOrderCount && numbers; ++i) {
        previous[i] = mOrder[i];
        const tFEDataValue value = source->GetValue(mOrder[i], mParameter);
        if (kind < 0) kind = value.mKind;
        // A text or a second kind ends the loop early. mOrder has not been changed by then, so the
        // other branch can start over from it.
        numbers = value.mKind != tFEDataValue::TEXT && value.mKind == kind;
        // Numbers of one kind: a key of the value (turned over downward) above the present place.
        const uint32_t key = mSortDirection > 0 ? NumberKey(value) : ~NumberKey(value);
        // The value's key fills the upper 32 bits and the place the lower, so equal values fall
        // back on their present order. Since the direction inverts the key alone, values 5, 3, 5
        // give places 1, 0, 2 upward and 0, 2, 1 downward.
        mSortKeys[i] = static_cast<uint64_t>(key) << 32 | static_cast<uint32_t>(i);
    }
    if (numbers) {
        // A plain sort is enough, because the place in the lower half makes each key unique.
        std::sort(mSortKeys, mSortKeys + mOrderCount);
        // Read from the copy, since mOrder is being overwritten in the same loop.
        for (int32_t i = 0; i < mOrderCount; ++i) mOrder[i] = previous[mSortKeys[i] & 0xFFFFFFFFu];
    } else {
        // Texts, or values of several kinds: the values kept and compared as they are.
        const cFEManager* manager = cFEManager::Instance();
        auto* values = new (MAP_FE, manager != nullptr ? manager->GetHeap() : 0, MEM_TEMP)
            tFEDataValue[static_cast<size_t>(mOrderCount)];
        if (values != nullptr) {
            for (int32_t i = 0; i < mOrderCount; ++i) {
                previous[i] = mOrder[i];
                // Read afresh for all rows, as the first pass kept no values. Texts are compared
                // through their pointers, so the source's strings must stay valid until the sort
                // is done.
                values[i] = source->GetValue(previous[i], mParameter);
                // For the length of the sort mOrder holds places 0 to n - 1, which index the
                // values; the loop after it turns them back into source rows through the copy. If
                // the allocation fails, the order stays as it was.
                mOrder[i] = i;
            }
            const int32_t direction = mSortDirection;
            std::stable_sort(mOrder, mOrder + mOrderCount, [values, direction](int32_t a, int32_t b) {
                return Compare(values[a], values[b]) * direction < 0;
            });
            for (int32_t i = 0; i < mOrderCount; ++i) mOrder[i] = previous[mOrder[i]];
        }
        delete[] values;
    }
    FillWindow();
    ShowWindow();
}

void cFEGenericTable::PlayColumnAnim(int32_t column, bool enter) {
    if (column < 0 || column >= mHeaderCount) return;
    // The first column has animation names of its own; a header without the named animation simply
    // plays nothing.
    const char* name = enter ? (column == 0 ? "column_enter_master" : "column_enter")
                             : (column == 0 ? "column_leave_master" : "column_leave");
    cFEWidget* anim = FindBelow(mHeaderColumns[column], HashName(name));
    if (anim == nullptr || !anim->IsAnim()) return;
    const uint32_t state = enter ? FE_STATE_ENTER : FE_STATE_EXIT;
    // From its start: its state cleared and set again.
    static_cast<cFEAnim*>(anim)->SetFrame(0);
    anim->ClearState(state);
    anim->SetState(state);
}

void cFEGenericTable::SetCurrentColumn(int32_t column) {
    if (column < 0 || column >= mHeaderCount || column == mCurrentColumn) return;
    // The leaving animation needs the old column, so it plays before mCurrentColumn changes.
    // Choosing the current column again returns earlier and restarts nothing.
    PlayColumnAnim(mCurrentColumn, false);
    mCurrentColumn = column;
    PlayColumnAnim(mCurrentColumn, true);
}

bool cFEGenericTable::RunWidgetAction(uint32_t target, int32_t parameter, int32_t slot) {
    bool handled = false;
    // Left and right first move the current column through the header. At the last or first column
    // the action goes on to the base, which scrolls the columns or refuses.
    if (target == TARGET_SCROLL_RIGHT && mCurrentColumn + 1 < mHeaderCount) {
        SetCurrentColumn(mCurrentColumn + 1);
        handled = true;
    } else if (target == TARGET_SCROLL_LEFT && mCurrentColumn > 0) {
        SetCurrentColumn(mCurrentColumn - 1);
        handled = true;
    } else if (target == TARGET_SORT) {
        SortByColumn(mCurrentColumn);
        handled = true;
    } else {
        handled = cFETableBase::RunWidgetAction(target, parameter, slot);
    }
    if (!handled) return false;
    // The layout is redone before Refresh because a scroll changes which columns are shown, and
    // FillWindow fills only those.
    if (target == TARGET_SCROLL_LEFT || target == TARGET_SCROLL_RIGHT) LayOutColumns();
    const bool focusMove = target == TARGET_FOCUS_UP || target == TARGET_FOCUS_DOWN || target == TARGET_FOCUS_LEFT ||
                           target == TARGET_FOCUS_RIGHT;
    // Focus moves change neither the data nor the window, so they skip reading the source again.
    if (mSource != nullptr && !focusMove) {
        Refresh();
        LayOutColumns();
    }
    return true;
}

bool cFEGenericTable::HandleTableInput(int32_t actionId, int32_t slot) {
    if (actionId == SORT_ACTION) {
        SortByColumn(mCurrentColumn);
        return true;
    }
    return cFETableBase::HandleTableInput(actionId, slot);
}

void cFEGenericTable::SetTableValue(int32_t value) {
    // Raised even when the table has no source to write to.
    gFETableChanged = true;
    if (mSource == nullptr) return;
    const char* colon = std::strchr(mCustomName, ':');
    // The part after the colon names the value to set: "Stats:Speed" passes the hash of "Speed",
    // and a name without a colon is hashed whole. The value goes to the row source, and the
    // Refresh below shows what the source then answers.
    mSource->SetValue(HashName(colon != nullptr ? colon + 1 : mCustomName), value);
    UpdateSlider();
    Refresh();
}
