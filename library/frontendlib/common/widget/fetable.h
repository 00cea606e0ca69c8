// Tables: a grid of cell widgets in the layout with a window of visible rows and columns that scrolls,
// moved by its slider, shown with a scroll bar when the rows do not fit, a focus that moves by row and by
// cell, and cells filled from the row and column sources the custom screens bind by name.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/widget/feselection.h"

class cFEMeter;

// What both table classes share: the keys, the grid and its slider, the window of rows and columns, the
// focus moves and the widget actions.
class cFETableBase : public cFEWidget {
public:
    // A grid row carrying this flag is stepped over when the focus moves by rows.
    static constexpr uint32_t ROW_DISABLED = 0x1000;
    static constexpr int32_t NAME_LENGTH = 32;
    static constexpr int32_t MAX_COLUMNS = 32;
    static constexpr int32_t CELL_LENGTH = 32;
    // A value of kind 3 is an unsigned integer.
    static constexpr int32_t KIND_UNSIGNED = 3;

    explicit cFETableBase(int32_t type) : cFEWidget(type), mFocusable(this, type) {}

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void SetState(uint32_t states) override;
    cFEFocusable* GetFocusable() override { return &mFocusable; }

    // The common widget actions ("ScrollUp" ... "TableFocusRight"); false for any other target or when
    // the action cannot move.
    virtual bool RunWidgetAction(uint32_t target, int32_t parameter, int32_t slot);
    // Reads the counts again, fills the window, and brings the slider, the scroll bar and the window
    // into line with them.
    virtual void Refresh();
    // Fills every visible cell.
    virtual void FillWindow() {}
    // The value a cell of another table passes in: the first visible row.
    virtual void SetTableValue(int32_t value) { SetFirstRow(value); }

    // The first visible row, its slider moved to it, the window shown again.
    void SetFirstRow(int32_t row);
    // Scrolls the least that brings the row into the window.
    void EnsureVisible(int32_t row);
    // The focus one row on (±1), over disabled rows, wrapping at the edges; the window follows it.
    bool MoveRow(int32_t direction);

    // The n-th row widget of the grid, null outside it.
    virtual cFEWidget* GetRow(int32_t n) const;
    // The cell of a grid row in a column: the row's n-th child (the generic table's by its name).
    virtual cFEWidget* GetCell(int32_t row, int32_t column) const;
    // The row holding the controller's focus (the table's own focus row while the table holds it), plus
    // the scroll offset where the rows show data; -1 when none does.
    int32_t GetFocusedRow(int32_t controller) const;
    int32_t GetCurrentRow() const { return mFocusRow; }

    int32_t GetFirstRow() const { return mFirstRow; }
    int32_t GetVisibleRows() const { return mVisibleRows; }
    // The rows there are to show.
    int32_t GetRows() const { return mRowCount - mMinimumRow > 0 ? mRowCount - mMinimumRow : 0; }
    int32_t GetGridRowCount() const { return mGridRows; }
    cFEMeter* GetSlider() const { return mSlider; }
    float GetRowSpacing() const { return mRowSpacing; }

protected:
    // The block's widget actions are the table's.
    class cBlock : public cFEFocusable {
    public:
        cBlock(cFETableBase* owner, int32_t type) : cFEFocusable(owner, type) {}
        bool RunWidgetAction(uint32_t target, int32_t parameter, int32_t slot) override {
            return static_cast<cFETableBase*>(mOwner)->RunWidgetAction(target, parameter, slot);
        }
        bool HandleEvent(int32_t actionId, int32_t slot) override {
            return static_cast<cFETableBase*>(mOwner)->HandleTableInput(actionId, slot);
        }
        bool HandleBlockEvent(int32_t actionId, int32_t slot) { return cFEFocusable::HandleEvent(actionId, slot); }
    };
    // An input to the table's block: its event keys' actions.
    virtual bool HandleTableInput(int32_t actionId, int32_t slot) {
        return mFocusable.HandleBlockEvent(actionId, slot);
    }

    // True when the grid's rows are the table's rows (no row source): the window then moves the rows
    // themselves; otherwise grid row r shows data row first visible row + r.
    virtual bool RowsAreGrid() const { return true; }
    // The counts read again from the sources (the grid's rows without one).
    virtual void ReadCounts();
    // The columns there are to scroll over.
    virtual int32_t ColumnsInUse() const { return mColumnCount; }

    // The grid row a window position shows, and the reverse; -1 outside.
    int32_t GridRowOfData(int32_t dataRow) const;
    // The rows inside the window visible in their states, the rest hidden.
    void ShowWindow();
    bool IsRowDisabled(int32_t row) const;
    // The grid row (and cell column) that holds the block, -1 when it lies outside the grid.
    int32_t RowOfBlock(const cFEFocusable* block, int32_t* column) const;
    // The focus on a window row: the row's own block when it takes the focus, else its cell in the
    // column, else the table's own focus row.
    bool FocusRow(int32_t row, int32_t column, int32_t slot);
    void UpdateSlider();
    // The first visible row stored and logged; the grid's own rows moved with it.
    void StoreFirstRow(int32_t row);
    void ShowScrollState(uint32_t state);
    // The grid's rows found at attach: its children in order (the generic table's by their names).
    virtual void FindRows() { mGridRows = CountChildren(mGrid); }
    static int32_t CountChildren(const cFEWidget* widget);
    // The formats a column's cells carry in their layout texts, taken once at attach from the first row.
    void TakeFormats();
    // The value into the cell's child of its kind, as that child's class shows one; a text child's text
    // is kept in out (CELL_LENGTH characters), a cell without a buffer (out null) shows no text.
    void ShowValue(cFEWidget* cell, int32_t column, const tFEDataValue& value, char* out);

    cBlock mFocusable;
    cFEWidget* mGrid = nullptr;
    cFEMeter* mSlider = nullptr;
    cFEWidget* mScrollBar = nullptr;
    cFEWidget* mEmpty = nullptr;
    int32_t mFixedColumns = 0;
    int32_t mFixedRows = 0;
    int32_t mFirstRow = 0;
    int32_t mFirstColumn = 0;
    int32_t mVisibleRows = 0;
    int32_t mVisibleColumns = 0;
    int32_t mLayoutVisibleRows = 0;
    int32_t mMinimumRow = 0;
    int32_t mRowCount = 0;
    int32_t mColumnCount = 0;
    int32_t mGridRows = 0;
    bool mAutoNav = false;
    uint32_t mFocusName = 0;
    float mRowSpacing = 0.0f;
    // The focused row (a data row) while the table holds the focus itself, and its column.
    int32_t mFocusRow = 0;
    int32_t mFocusColumn = 0;
    // Per column the layout's format of its "integer", "float" and "text" children.
    char mFormats[MAX_COLUMNS][3][CELL_LENGTH] = {};
};

// A table filled from a row source and one source per column: each cell shows the value its column's
// source gives for the row's value, in the cell's child named after the value's kind.
class cFETable : public cFETableBase {
public:
    static constexpr int32_t MAX_CELL_ROWS = 32;

    cFETable() : cFETableBase(FE_TYPE_TABLE) {}

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    // Its sources read again, then its cells' own.
    void RefreshData(int32_t param) override;
    bool RunWidgetAction(uint32_t target, int32_t parameter, int32_t slot) override;
    void FillWindow() override;

    // Every row and column in use filled again.
    void RefreshCells() { FillWindow(); }
    void FillCell(int32_t windowRow, int32_t column);
    // The text a cell holds, "" outside the buffers.
    const char* GetCellText(int32_t gridRow, int32_t column) const;
    int32_t GetColumnSourceCount() const { return mColumnSourceCount; }
    const cFEDataSource* GetColumnSource(int32_t column) const {
        return column >= 0 && column < mColumnSourceCount && column < MAX_COLUMNS ? mColumnSources[column] : nullptr;
    }

protected:
    bool RowsAreGrid() const override { return mRowSource == nullptr; }
    void ReadCounts() override;
    int32_t ColumnsInUse() const override { return mColumnSourceCount > 0 ? mColumnSourceCount : mColumnCount; }

private:
    char mCustomName[NAME_LENGTH] = {};
    char mRowName[NAME_LENGTH] = {};
    char mColumnNames[MAX_COLUMNS][NAME_LENGTH] = {};
    int32_t mColumnNameCount = 0;
    bool mColumnsFullLogged = false;
    const cFEDataSource* mCustomSource = nullptr;
    const cFEDataSource* mRowSource = nullptr;
    const cFEDataSource* mColumnSources[MAX_COLUMNS] = {};
    int32_t mColumnSourceCount = 0;
    int32_t mParameter = 0;
    char mCells[MAX_CELL_ROWS][MAX_COLUMNS][CELL_LENGTH] = {};
};

class cFECustomScreen;

// The column configurations the screens register for their generic tables: up to ten named lists of
// columns, and up to 256 data columns, each bound to its source when it is registered.
class cFETableConfigRegistry {
public:
    static constexpr int32_t MAX_CONFIGURATIONS = 10;
    static constexpr int32_t MAX_DATA_COLUMNS = 256;
    static constexpr int32_t MAX_CONFIGURATION_COLUMNS = 30;
    static constexpr int32_t NUM_COLUMN_VALUES = 4;

    struct tDataColumn {
        uint32_t mNameHash = 0;
        const cFEDataSource* mSource = nullptr;
        // The first is the column's width in characters.
        int32_t mValues[NUM_COLUMN_VALUES] = {};
    };
    struct tConfiguration {
        uint32_t mNameHash = 0;
        uint32_t mColumns[MAX_CONFIGURATION_COLUMNS] = {};
        int32_t mColumnCount = 0;
    };

    // The one registry, made on first use on the front end's heap.
    static cFETableConfigRegistry* Instance();

    // A data column by its custom-data text ("scope:name"), its source asked of the custom screen at
    // once; refused (false, logged) when the screen has none for it or the registry is full. A name
    // registered again is bound again.
    bool RegisterColumn(const char* customData, cFECustomScreen* provider, int32_t param,
                        const int32_t values[NUM_COLUMN_VALUES]);
    // A named list of registered column names (their custom-data texts); refused when ten are kept.
    bool RegisterConfiguration(const char* name, const char* const* columns, int32_t count);
    const tDataColumn* FindColumn(uint32_t nameHash) const;
    const tConfiguration* FindConfiguration(uint32_t nameHash) const;
    void Clear();
    int32_t GetColumnCount() const { return mColumnCount; }

private:
    tConfiguration mConfigurations[MAX_CONFIGURATIONS];
    int32_t mConfigurationCount = 0;
    tDataColumn mColumns[MAX_DATA_COLUMNS];
    int32_t mColumnCount = 0;
};

// Set whenever a generic table's value changes, for the screens that save what their tables edit.
extern bool gFETableChanged;

// A table laid out by its "header" and "grid" ("tc%d" columns, "tr%d" rows), filled through a column
// configuration of the registry from one data source, ordered by a column it sorts by.
class cFEGenericTable : public cFETableBase {
public:
    static constexpr int32_t MAX_NAMED = 30;
    // The pad's L3 sorts by the current column.
    static constexpr int32_t SORT_ACTION = 28;

    cFEGenericTable() : cFETableBase(FE_TYPE_GENERIC_TABLE) {}
    ~cFEGenericTable() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void RefreshData(int32_t param) override;
    bool RunWidgetAction(uint32_t target, int32_t parameter, int32_t slot) override;
    void FillWindow() override;
    void SetTableValue(int32_t value) override;
    cFEWidget* GetRow(int32_t n) const override { return n >= 0 && n < mGridRows ? mRows[n] : nullptr; }
    cFEWidget* GetCell(int32_t row, int32_t column) const override;

    // Sorting again by the current sort column reverses the order.
    void SortByColumn(int32_t column);
    // The current column moved, its header's leave and enter animations played.
    void SetCurrentColumn(int32_t column);
    // The shown columns placed side by side by their widths, the others hidden.
    void LayOutColumns();

    int32_t GetCurrentColumn() const { return mCurrentColumn; }
    int32_t GetSortColumn() const { return mSortColumn; }
    int32_t GetSortDirection() const { return mSortDirection; }
    int32_t GetHeaderColumnCount() const { return mHeaderCount; }
    const char* GetCellText(int32_t gridRow, int32_t column) const;

protected:
    bool HandleTableInput(int32_t actionId, int32_t slot) override;
    bool RowsAreGrid() const override { return mSource == nullptr; }
    void ReadCounts() override;
    void FindRows() override;
    int32_t ColumnsInUse() const override { return mHeaderCount; }

private:
    // The order array sized to the rows, in identity order when it is made again.
    void MakeOrder();
    // -1, 0 or 1 for two values of a column: numbers by value, texts byte by byte.
    static int32_t Compare(const tFEDataValue& first, const tFEDataValue& second);
    void PlayColumnAnim(int32_t column, bool enter);

    char mConfigName[NAME_LENGTH] = {};
    char mCustomName[NAME_LENGTH] = {};
    char mRowName[NAME_LENGTH] = {};
    char mColumnNames[MAX_COLUMNS][NAME_LENGTH] = {};
    int32_t mColumnNameCount = 0;
    const cFEDataSource* mCustomSource = nullptr;
    cFEDataSource* mSource = nullptr;
    int32_t mParameter = 0;
    cFEWidget* mHeader = nullptr;
    cFEWidget* mHeaderColumns[MAX_NAMED] = {};
    int32_t mHeaderCount = 0;
    cFEWidget* mRows[MAX_NAMED] = {};
    // The cells by row and column name, found once.
    cFEWidget* mCellWidgets[MAX_NAMED][MAX_NAMED] = {};
    const cFETableConfigRegistry::tDataColumn* mColumns[MAX_NAMED] = {};
    bool mShown[MAX_NAMED] = {};
    // The row order, followed by as many places a sort uses.
    int32_t* mOrder = nullptr;
    uint64_t* mSortKeys = nullptr;
    int32_t mOrderCount = 0;
    int32_t mCurrentColumn = 0;
    int32_t mSortColumn = -1;
    int32_t mSortDirection = 1;
    char mCells[MAX_NAMED][MAX_NAMED][CELL_LENGTH] = {};
};
