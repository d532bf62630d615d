/*
 * Keeps the cell texts, counts, sizes, selection and scroll state of a grid, and tells listeners
 * of changes through one Changed() signal. A write goes from the inline SetCell to
 * TRow::TryAppend, to StartRow for the row after the last stored one, or to SetCellInGeneral.
 * TRow::Start and TRow::Set take their blocks from TRowArena::Allocate, or grow the newest block
 * in place with TryGrow. The hints of the row grown last size the next new row. Each mutation
 * calls Edited or Touch, which marks the model dirty and posts one queued FlushPosted, or leaves
 * the emit to the outermost EndUpdate.
 */
#include "platform/StringGrid.h"

#include "platform/CharCopy.h"

#include <QMetaObject>
#ifdef __linux__
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif
#endif
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <functional>
#include <string>

namespace platform {

namespace {

// Moves element from to position to, shifting those between by one.
template <typename T>
void MoveElement(std::vector<T>& v, int from, int to)
{
    // Rotates the range between the two positions by one. For v = a b c d, from 0 to 2 gives b c a
    // d, and from 3 to 1 gives a d b c.
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else if (from > to)
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}
} // namespace

TStringGridModel::TStringGridModel(QObject* parent) : QObject(parent) {}

TStringGridModel::~TStringGridModel() = default;

void TStringGridModel::ThrowIndexError(int index, const char* what)
{
    // Builds a message such as "grid row index out of range: 70000".
    throw EGridIndexError(std::string("grid ") + what + " index out of range: " + std::to_string(index));
}

void TStringGridModel::CheckCount(int count, const char* what)
{
    // Only the upper bound is checked here; callers raise counts below 1 to 1 afterwards.
    if (count > MaxGridCount)
        throw EGridIndexError(std::string("grid ") + what + " count too large: " + std::to_string(count));
}

// ---- Notification ------------------------------------------------------------

void TStringGridModel::PostChanged()
{
    // Set before the call so that Touch posts no second FlushPosted while one is pending.
    posted_ = true;
    // The lambda runs later, when the event loop handles the queued call, so a run of mutations
    // yields one Changed().
    QMetaObject::invokeMethod(this, [this] { FlushPosted(); }, Qt::QueuedConnection);
}

void TStringGridModel::FlushPosted()
{
    // Cleared first, so a mutation after this point posts anew. If a batch opened after the post,
    // nothing is emitted here and EndUpdate emits instead.
    posted_ = false;
    if (updateLevel_ == 0 && dirty_) {
        dirty_ = false;
        emit Changed();
    }
}

void TStringGridModel::BeginUpdate()
{
    ++updateLevel_;
}

void TStringGridModel::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the level never goes negative.
    if (updateLevel_ == 0)
        return;
    // Only the outermost EndUpdate emits, and only when something changed inside the batch.
    if (--updateLevel_ == 0 && dirty_) {
        dirty_ = false;
        emit Changed();
    }
}

void TStringGridModel::NotifyChanged()
{
    // After this emit, a queued FlushPosted still pending finds dirty_ false and emits nothing
    // more.
    if (updateLevel_ == 0 && dirty_) {
        dirty_ = false;
        emit Changed();
    }
}

// ---- Counts ------------------------------------------------------------------

void TStringGridModel::SetRowCount(int count)
{
    // Checked before the raise to 1: 70000 throws, while -3 becomes 1.
    CheckCount(count, "row");
    count = std::max(count, 1);
    if (count == rowCount_)
        return;
    // rowHeights_ is either empty (all default) or exactly rowCount_ long; growing appends
    // defaults.
    if (!rowHeights_.empty())
        rowHeights_.resize(std::size_t(count), defaultRowHeight_);
    rowCount_ = count;
    // With a count of 1, fixedRows_ becomes 0.
    if (fixedRows_ >= rowCount_)
        fixedRows_ = rowCount_ - 1;
    // rows_ is not trimmed, so cells beyond the new count stay stored. Only the current cell,
    // anchor and top row are pulled into range.
    ClampState();
    // Edited rather than Touch: a change of the row count counts in ContentChanges.
    Edited();
}

void TStringGridModel::SetColCount(int count)
{
    CheckCount(count, "column");
    count = std::max(count, 1);
    if (count == colCount_)
        return;
    if (!colWidths_.empty())
        colWidths_.resize(std::size_t(count), defaultColWidth_);
    colCount_ = count;
    if (fixedCols_ >= colCount_)
        fixedCols_ = colCount_ - 1;
    ClampState();
    Edited();
}

void TStringGridModel::SetFixedRows(int count)
{
    // For example, with rowCount_ 5, a request of 9 becomes 4.
    count = std::clamp(count, 0, rowCount_ - 1);
    if (count == fixedRows_)
        return;
    fixedRows_ = count;
    ClampState();
    Edited();
}

void TStringGridModel::SetFixedCols(int count)
{
    count = std::clamp(count, 0, colCount_ - 1);
    if (count == fixedCols_)
        return;
    fixedCols_ = count;
    ClampState();
    Edited();
}

// Keeps the current cell, the anchor and the scroll position in the data area.
void TStringGridModel::ClampState()
{
    // std::clamp needs fixedCols_ <= colCount_ - 1, which the setters of counts and fixed counts
    // keep.
    auto clampCol = [this](int c) { return std::clamp(c, fixedCols_, colCount_ - 1); };
    auto clampRow = [this](int r) { return std::clamp(r, fixedRows_, rowCount_ - 1); };
    curCol_ = clampCol(curCol_);
    anchorCol_ = clampCol(anchorCol_);
    leftCol_ = clampCol(leftCol_);
    curRow_ = clampRow(curRow_);
    anchorRow_ = clampRow(anchorRow_);
    topRow_ = clampRow(topRow_);
}

// ---- Cells -------------------------------------------------------------------

QString TStringGridModel::Cell(int col, int row) const
{
    // An empty view gives a null QString; any other text is copied out of the row block.
    const QStringView text = CellView(col, row);
    return text.isEmpty() ? QString() : text.toString();
}

void TStringGridModel::SetCellInGeneral(std::size_t col, std::size_t row, QStringView text)
{
    // Writing an empty text to a row never stored changes nothing. Skipped rows are created
    // without blocks.
    if (row >= rows_.size()) {
        if (text.isEmpty())
            return; // nothing stored there, nothing to change
        if (row == rows_.size())
            rows_.emplace_back();
        else
            rows_.resize(row + 1);
    }
    TRow& r = rows_[row];
    const auto c = col;
    const auto size = std::size_t(text.size());
    // Storing an empty text beyond the stored cells stores nothing and returns without Edited, so
    // no notification is sent.
    if (c >= r.CellCount() && size == 0)
        return;
    std::size_t cells = 0, chars = 0;
    // Only a row without a block gets the fill-sized room; an existing block grows through Set's
    // doubling.
    if (!r.Allocated())
        NewRowRoom(c, cells, chars);
    // A row without a block reaches Set only with a text longer than MaxChars, and Set throws
    // length_error for it.
    if (!r.Allocated() && size > 0 && size <= TRow::MaxChars())
        r.Start(arena_, c, reinterpret_cast<const char16_t*>(text.utf16()), size, cells, std::max(chars, size));
    else
        r.Set(arena_, c, reinterpret_cast<const char16_t*>(text.utf16()), size, cells, std::max(chars, size));
    // The hints change only when the written cell is the row's last stored one; a rewrite inside
    // the row leaves them as they were.
    if (c + 1 >= r.CellCount()) {
        rowCharsHint_ = r.CharCount();
        rowCellsHint_ = r.CellCount();
    }
    Edited();
}

void TStringGridModel::NewRowRoom(std::size_t col, std::size_t& cells, std::size_t& chars) const
{
    // Room for the visible width (or the width the fill announced) at once,
    // and for the characters of the row grown last, so a row filled column
    // by column does not reallocate for every cell; cells beyond that row's
    // get room for a number with its blanks or for that row's average text,
    // whichever is longer.
    cells = std::max({col + 1, std::size_t(colCount_), std::size_t(rowCapacityHint_)});
    // Example: hints of 100 characters in 10 cells and colCount_ 20 give cells 20 and chars 100 +
    // 10 * max(11, 12) = 220.
    chars = rowCharsHint_;
    if (rowCellsHint_ > 0 && cells > rowCellsHint_)
        chars += (cells - rowCellsHint_) * std::max<std::size_t>(rowCharsHint_ / rowCellsHint_ + 1, 12);
}

void TStringGridModel::StartRow(std::size_t col, QStringView text)
{
    // As SetCellInGeneral would write it, without its cases for rows that
    // exist.
    const auto size = std::size_t(text.size());
    // Over-long texts take the general path, which throws length_error.
    if (size > TRow::MaxChars()) {
        SetCellInGeneral(col, rows_.size(), text);
        return;
    }
    // Callers pass row == rows_.size() and a non-empty text, as SetCell checks. emplace_back may
    // relocate rows, but it moves only their block pointers.
    TRow& r = rows_.emplace_back();
    std::size_t cells = 0, chars = 0;
    NewRowRoom(col, cells, chars);
    r.Start(arena_, col, reinterpret_cast<const char16_t*>(text.utf16()), size, cells, std::max(chars, size));
    rowCharsHint_ = r.CharCount();
    rowCellsHint_ = r.CellCount();
    Edited();
}

void TStringGridModel::TRowArena::TFree::operator()(char* p) const
{
    // Pairs with both malloc and aligned_alloc in NewMemory.
    std::free(p);
}

TStringGridModel::TRowArena::TMemory TStringGridModel::TRowArena::NewMemory(std::size_t bytes)
{
#if defined(_WIN32)
    // No aligned_alloc there, and no large pages to ask for either; the
    // arena frees with std::free, so plain malloc serves.
    void* p = std::malloc(bytes);
#else
    // Only full-sized chunks are aligned to their own size; aligned_alloc accepts this because the
    // size is a multiple of the alignment.
    void* p = bytes == ChunkBytes ? std::aligned_alloc(ChunkBytes, bytes) : std::malloc(bytes);
#endif
    // Throws before anything is recorded, so the arena stays as it was.
    if (p == nullptr)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only a hint: where the system has no large pages, nothing changes.
    if (bytes == ChunkBytes)
        madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return TMemory(static_cast<char*>(p));
}

void* TStringGridModel::TRowArena::Allocate(std::size_t bytes)
{
    // Rounds up to a multiple of 16 (37 becomes 48), so offsets within a chunk stay 16-aligned.
    bytes = (bytes + 15) & ~std::size_t(15);
    // Blocks over 256 KB get memory of their own, counted in largeBytes_ and freed by Reset.
    if (bytes > LargeBlockBytes) {
        large_.push_back(NewMemory(bytes));
        largeBytes_ += bytes;
        return large_.back().get();
    }
    // The early chunks are small: a block may pass over several of them.
    while (chunks_.empty() || offset_ + bytes > ChunkSize(current_)) {
        if (!chunks_.empty())
            ++current_;
        offset_ = 0;
        if (current_ >= chunks_.size()) {
            chunks_.push_back(NewMemory(ChunkSize(chunks_.size())));
            current_ = chunks_.size() - 1;
        }
    }
    void* p = chunks_[current_].get() + offset_;
    offset_ += bytes;
    return p;
}

bool TStringGridModel::TRowArena::TryGrow(void* block, std::size_t oldBytes, std::size_t newBytes)
{
    // Rounds as Allocate did, so the sizes match what was reserved.
    oldBytes = (oldBytes + 15) & ~std::size_t(15);
    newBytes = (newBytes + 15) & ~std::size_t(15);
    // Refuses shrinking, large-block sizes, and an offset too small to hold the old block.
    if (chunks_.empty() || newBytes < oldBytes || newBytes > LargeBlockBytes || offset_ < oldBytes)
        return false;
    char* top = chunks_[current_].get() + offset_;
    // The block must end exactly at the top of the current chunk (the latest allocation), and the
    // grown block must still fit in that chunk.
    if (static_cast<char*>(block) + oldBytes != top || offset_ - oldBytes + newBytes > ChunkSize(current_))
        return false;
    offset_ += newBytes - oldBytes;
    return true;
}

void TStringGridModel::TRowArena::Reset()
{
    // The chunks the last fill used stay for the next; more are given back.
    if (!chunks_.empty())
        chunks_.resize(current_ + 1);
    current_ = 0;
    offset_ = 0;
    large_.clear();
    largeBytes_ = 0;
}

std::size_t TStringGridModel::TRowArena::Bytes() const
{
    // Counts every kept chunk at full size, used or not.
    std::size_t bytes = largeBytes_;
    for (std::size_t i = 0; i < chunks_.size(); ++i)
        bytes += ChunkSize(i);
    return bytes;
}

// Only forgets the pointer: the memory stays in the arena until Reset.
void TStringGridModel::TRow::Release()
{
    // The block belongs to the grid's arena.
    block_ = nullptr;
}

bool TStringGridModel::TRow::Holds(const char16_t* text) const
{
    if (block_ == nullptr)
        return false;
    const char16_t* chars = Chars();
    // std::less gives a total order even for pointers outside the block. The text counts as held
    // if it lies anywhere in the character area up to its capacity.
    return std::less_equal<const char16_t*>()(chars, text)
        && std::less<const char16_t*>()(text, chars + block_->charCapacity);
}

std::size_t TStringGridModel::TRow::BlockBytes() const
{
    if (block_ == nullptr)
        return 0;
    // Head, then cellCapacity ends, then charCapacity characters. For example, 10 cells and 100
    // chars take 16 + 40 + 200 = 256 bytes.
    return sizeof(THead) + std::size_t(block_->cellCapacity) * sizeof(uint32_t)
        + std::size_t(block_->charCapacity) * sizeof(char16_t);
}

void TStringGridModel::TRow::Regrow(TRowArena& arena, std::size_t cells, std::size_t chars)
{
    // Capacities never drop below the stored contents and never exceed the limits.
    cells = std::max(std::min(cells, std::size_t(MaxGridCount)), CellCount());
    chars = std::max(std::min(chars, std::size_t(MaxRowChars)), CharCount());
    const std::size_t bytes = sizeof(THead) + cells * sizeof(uint32_t) + chars * sizeof(char16_t);
    // The row filled last grows where it is: no copy, and no block left
    // behind in the arena.
    if (block_ != nullptr && cells >= block_->cellCapacity && chars >= block_->charCapacity
        && arena.TryGrow(block_, BlockBytes(), bytes)) {
        // The characters follow the ends, so wider cell room shifts them up. oldChars is taken
        // before cellCapacity changes, and memmove is used because the ranges overlap.
        if (cells != block_->cellCapacity) {
            const char16_t* oldChars = Chars();
            auto* newChars = reinterpret_cast<char16_t*>(Ends() + cells);
            std::memmove(newChars, oldChars, std::size_t(block_->chars) * sizeof(char16_t));
        }
        block_->cellCapacity = uint32_t(cells);
        block_->charCapacity = uint32_t(chars);
        return;
    }
    // Otherwise a fresh block is taken; the old block stays in the arena unused until Reset.
    auto* block = static_cast<THead*>(arena.Allocate(bytes));
    block->cells = uint32_t(CellCount());
    block->cellCapacity = uint32_t(cells);
    block->chars = uint32_t(CharCount());
    block->charCapacity = uint32_t(chars);
    if (block_ != nullptr) {
        THead* old = block_;
        // block_ is switched first so that Ends() and Chars() address the new block; the old
        // addresses are computed from the old head.
        block_ = block;
        auto* oldEnds = reinterpret_cast<const uint32_t*>(old + 1);
        auto* oldChars = reinterpret_cast<const char16_t*>(oldEnds + old->cellCapacity);
        std::copy(oldEnds, oldEnds + old->cells, Ends());
        std::copy(oldChars, oldChars + old->chars, Chars());
    } else {
        block_ = block;
    }
}

void TStringGridModel::TRow::Start(TRowArena& arena, std::size_t col, const char16_t* text, std::size_t size,
                                   std::size_t cells, std::size_t chars)
{
    // The capacities Set gives a new block (through Regrow), without its
    // steps for a block that exists: the first cell of each row of a fill.
    cells = std::min(std::max(cells, col + 1), std::size_t(MaxGridCount));
    // Callers keep size within MaxRowChars, so the cap never cuts below size.
    chars = std::min(std::max(chars, size), std::size_t(MaxRowChars));
    const std::size_t bytes = sizeof(THead) + cells * sizeof(uint32_t) + chars * sizeof(char16_t);
    auto* block = static_cast<THead*>(arena.Allocate(bytes));
    // The cells before col are stored as empty texts, with ends of 0.
    block->cells = uint32_t(col + 1);
    block->cellCapacity = uint32_t(cells);
    block->chars = uint32_t(size);
    block->charCapacity = uint32_t(chars);
    block_ = block;
    uint32_t* ends = Ends();
    for (std::size_t k = 0; k < col; ++k)
        ends[k] = 0;
    ends[col] = uint32_t(size);
    platform::MoveChars(Chars(), text, size);
}

void TStringGridModel::TRow::Set(TRowArena& arena, std::size_t col, const char16_t* text, std::size_t size,
                                 std::size_t cells, std::size_t chars)
{
    // A text taken from this row, such as CellView(0, r) written to cell 2, could move during the
    // shift or Regrow below, so it is copied first.
    if (block_ != nullptr && Holds(text)) {
        // A text of this row, which may move: set from a copy.
        const std::u16string copy(text, size);
        Set(arena, col, copy.data(), size, cells, chars);
        return;
    }
    if (block_ == nullptr) {
        if (size > MaxRowChars)
            throw std::length_error("grid row too long");
        // A blockless row gets its first block with the room the caller asked for.
        Regrow(arena, std::max(cells, col + 1), std::max(chars, size));
    }
    const std::size_t count = block_->cells;
    if (col >= count) {
        const std::size_t needChars = std::size_t(block_->chars) + size;
        if (needChars > MaxRowChars)
            throw std::length_error("grid row too long");
        // Capacities double for amortised growth. For example, cellCapacity 8 with col 8 grows to
        // 16, and 70 needed chars against 64 grow to 128.
        if (col + 1 > block_->cellCapacity || needChars > block_->charCapacity)
            Regrow(arena, col + 1 > block_->cellCapacity ? std::max(col + 1, 2 * std::size_t(block_->cellCapacity))
                                                  : block_->cellCapacity,
                   needChars > block_->charCapacity ? std::max(needChars, 2 * std::size_t(block_->charCapacity))
                                                    : block_->charCapacity);
        uint32_t* ends = Ends();
        const uint32_t end = block_->chars;
        // Cells between the stored ones and col end where the text starts, so they read as empty.
        std::fill(ends + count, ends + col, end);
        platform::MoveChars(Chars() + end, text, size);
        ends[col] = end + uint32_t(size);
        block_->cells = uint32_t(col + 1);
        block_->chars = ends[col];
        return;
    }
    const uint32_t* ends = Ends();
    // An existing cell is replaced in place: its text lies between begin and ends[col].
    const std::size_t begin = col == 0 ? 0 : ends[col - 1];
    const std::size_t oldSize = ends[col] - begin;
    const std::size_t total = std::size_t(block_->chars) - oldSize + size;
    if (total > MaxRowChars)
        throw std::length_error("grid row too long");
    if (total > block_->charCapacity)
        Regrow(arena, block_->cellCapacity, std::max(total, 2 * std::size_t(block_->charCapacity)));
    // Taken after a possible Regrow, which may have moved the block.
    char16_t* p = Chars();
    // Example: texts "ab", "cde", "f" with cell 1 set to "x" give begin 2 and oldSize 3. "f" moves
    // from 5 to 3, and ends 2, 5, 6 become 2, 3, 4.
    if (size != oldSize)
        platform::MoveChars(p + begin + size, p + begin + oldSize, block_->chars - begin - oldSize);
    platform::MoveChars(p + begin, text, size);
    if (size != oldSize) {
        uint32_t* e = Ends();
        // Unsigned addition wraps modulo 2^32, so adding delta subtracts for a shorter text.
        const auto delta = uint32_t(size - oldSize); // wraps for a shorter text
        for (std::size_t k = col; k < block_->cells; ++k)
            e[k] += delta;
        block_->chars = uint32_t(total);
    }
}

void TStringGridModel::TRow::PadCells(TRowArena& arena, std::size_t count)
{
    if (count <= CellCount())
        return;
    // Regrow runs only when the cell room is short; characters stay as they are.
    if (block_ == nullptr || count > block_->cellCapacity)
        Regrow(arena, count, CharCount());
    uint32_t* ends = Ends();
    // Padded cells end at the current character total, so they are empty.
    std::fill(ends + block_->cells, ends + count, block_->chars);
    block_->cells = uint32_t(count);
}

void TStringGridModel::TRow::Erase(std::size_t col)
{
    // A cell beyond the stored ones has nothing to remove.
    if (col >= CellCount())
        return;
    uint32_t* ends = Ends();
    char16_t* chars = Chars();
    const uint32_t begin = col == 0 ? 0 : ends[col - 1];
    const uint32_t size = ends[col] - begin;
    // For a non-empty cell, the later characters move down and every later end moves one slot
    // down, less the removed size.
    if (size != 0) {
        platform::MoveChars(chars + begin, chars + begin + size, block_->chars - begin - size);
        for (std::size_t k = col + 1; k < block_->cells; ++k)
            ends[k - 1] = ends[k] - size;
    } else {
        // An empty cell: the ends behind it only move down by one, a few
        // words at once.
        static_assert(sizeof(uint32_t) == 2 * sizeof(char16_t));
        // The ends keep their values and only shift one slot. Each uint32_t moves as two char16_t,
        // as the static_assert guarantees.
        platform::MoveChars(reinterpret_cast<char16_t*>(ends + col), reinterpret_cast<const char16_t*>(ends + col + 1),
                            2 * (block_->cells - col - 1));
    }
    --block_->cells;
    block_->chars -= size;
}

void TStringGridModel::TRow::Reorder(const std::vector<std::size_t>& order)
{
    // In place: the same texts in another order need the same room, and a
    // column moved to and fro must not take new memory each time.
    if (block_ == nullptr)
        return;
    // Snapshots are needed because writing in place overwrites sources. The reordered texts fit,
    // since neither the total nor the cell count grows.
    const std::u16string chars(Chars(), block_->chars);
    const std::vector<uint32_t> ends(Ends(), Ends() + block_->cells);
    uint32_t end = 0;
    std::size_t cell = 0;
    for (const std::size_t k : order) {
        // Indices beyond the stored cells are dropped. MoveColumn passes exactly CellCount
        // indices, so none are dropped there.
        if (k >= ends.size())
            continue;
        const uint32_t begin = k == 0 ? 0 : ends[k - 1];
        const uint32_t size = ends[k] - begin;
        platform::MoveChars(Chars() + end, chars.data() + begin, size);
        end += size;
        Ends()[cell++] = end;
    }
    block_->cells = uint32_t(cell);
    block_->chars = end;
}

void TStringGridModel::Clear()
{
    // The rows go, their memory stays for the next fill.
    rows_.clear();
    // Clear counts as a change of the order of both rows and columns.
    ++rowOrderChanges_;
    ++columnOrderChanges_;
    // The rows are cleared before the arena rewinds, so no row points into reused chunks.
    arena_.Reset();
    Edited();
}

// ---- Moving and deleting -----------------------------------------------------

void TStringGridModel::MoveRow(int fromIndex, int toIndex)
{
    CheckIndex(fromIndex, "row");
    CheckIndex(toIndex, "row");
    // Unlike cell writes, moves must stay below the count.
    if (fromIndex >= rowCount_ || toIndex >= rowCount_)
        throw EGridIndexError("grid row move outside the row count");
    if (fromIndex == toIndex)
        return;
    const int needed = std::max(fromIndex, toIndex) + 1;
    // Pads rows_ with blockless rows so that both positions exist. For example, with 3 stored
    // rows, a move from 1 to 5 resizes to 6.
    if (rows_.size() < std::size_t(needed))
        rows_.resize(std::size_t(needed));
    // Each row moves only its block pointer and object.
    MoveElement(rows_, fromIndex, toIndex);
    ++rowOrderChanges_;
    if (!rowHeights_.empty())
        MoveElement(rowHeights_, fromIndex, toIndex);
    Edited();
}

void TStringGridModel::MoveColumn(int fromIndex, int toIndex)
{
    CheckIndex(fromIndex, "column");
    CheckIndex(toIndex, "column");
    if (fromIndex >= colCount_ || toIndex >= colCount_)
        throw EGridIndexError("grid column move outside the column count");
    if (fromIndex == toIndex)
        return;
    // Example: a row storing 3 cells, with column 1 moved to 4, is padded to 5 cells and reordered
    // as 0 2 3 4 1.
    const std::size_t needed = std::size_t(std::max(fromIndex, toIndex)) + 1;
    std::vector<std::size_t> order;
    for (auto& row : rows_) {
        // Cells at or beyond the smaller index are all empty, so the move changes nothing in this
        // row.
        if (row.CellCount() <= std::size_t(std::min(fromIndex, toIndex)))
            continue; // nothing stored in the moved range
        row.PadCells(arena_, needed);
        order.resize(row.CellCount());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        MoveElement(order, fromIndex, toIndex);
        row.Reorder(order);
    }
    ++columnOrderChanges_;
    if (!colWidths_.empty())
        MoveElement(colWidths_, fromIndex, toIndex);
    Edited();
}

void TStringGridModel::SwapRows(int a, int b)
{
    // Indices are checked against 0 .. 65,535 only, so either row may lie beyond the row count.
    CheckIndex(a, "row");
    CheckIndex(b, "row");
    if (a == b)
        return;
    const std::size_t needed = std::size_t(std::max(a, b)) + 1;
    if (rows_.size() < needed)
        rows_.resize(needed);
    std::swap(rows_[std::size_t(a)], rows_[std::size_t(b)]);
    ++rowOrderChanges_;
    Edited();
}

void TStringGridModel::DeleteColumn(int col)
{
    CheckIndex(col, "column");
    // A column beyond the count is ignored, even when some rows store cells there.
    if (col >= colCount_)
        return;
    for (auto& row : rows_) {
        // Cells right of col move left in every row, including cells beyond the count.
        row.Erase(std::size_t(col));
    }
    ++columnOrderChanges_;
    if (!colWidths_.empty()) {
        // The pushed default keeps ColCount entries until SetColCount below drops the last one.
        colWidths_.erase(colWidths_.begin() + col);
        colWidths_.push_back(defaultColWidth_);
    }
    // With one column, the count stays 1 and only its cells are removed.
    if (colCount_ > 1)
        SetColCount(colCount_ - 1);
    // Covers the case where SetColCount is not called.
    ClampState();
    Edited();
}

void TStringGridModel::DeleteRow(int row)
{
    CheckIndex(row, "row");
    if (row >= rowCount_)
        return;
    // A row never stored has nothing to erase, but later stored rows still shift up.
    if (std::size_t(row) < rows_.size())
        rows_.erase(rows_.begin() + row);
    ++rowOrderChanges_;
    if (!rowHeights_.empty()) {
        rowHeights_.erase(rowHeights_.begin() + row);
        rowHeights_.push_back(defaultRowHeight_);
    }
    if (rowCount_ > 1)
        SetRowCount(rowCount_ - 1);
    ClampState();
    Edited();
}

// ---- Sizes -------------------------------------------------------------------

void TStringGridModel::SetDefaultColWidth(int width)
{
    width = std::max(width, 0);
    defaultColWidth_ = width;
    // An empty vector means every width equals the new default.
    colWidths_.clear();
    Touch();
}

void TStringGridModel::SetDefaultRowHeight(int height)
{
    height = std::max(height, 0);
    defaultRowHeight_ = height;
    rowHeights_.clear();
    Touch();
}

int TStringGridModel::RowHeight(int row) const
{
    CheckIndex(row, "row");
    // Also covers heights never set, since the vector is empty until then.
    if (rowHeights_.empty() || row >= rowCount_)
        return defaultRowHeight_;
    return rowHeights_[std::size_t(row)];
}

void TStringGridModel::SetColWidth(int col, int width)
{
    CheckIndex(col, "column");
    if (col >= colCount_)
        return;
    width = std::max(width, 0);
    // The first width different from the default fills the vector with ColCount defaults.
    if (colWidths_.empty()) {
        if (width == defaultColWidth_)
            return;
        colWidths_.assign(std::size_t(colCount_), defaultColWidth_);
    }
    // An unchanged width sends no notification.
    if (colWidths_[std::size_t(col)] == width)
        return;
    colWidths_[std::size_t(col)] = width;
    Touch();
}

void TStringGridModel::SetRowHeight(int row, int height)
{
    CheckIndex(row, "row");
    if (row >= rowCount_)
        return;
    height = std::max(height, 0);
    if (rowHeights_.empty()) {
        if (height == defaultRowHeight_)
            return;
        rowHeights_.assign(std::size_t(rowCount_), defaultRowHeight_);
    }
    if (rowHeights_[std::size_t(row)] == height)
        return;
    rowHeights_[std::size_t(row)] = height;
    Touch();
}

// ---- Selection, current cell, scrolling --------------------------------------

TGridRect TStringGridModel::Selection() const
{
    // Normalises, since the anchor may lie right of or below the current cell.
    return TGridRect{std::min(anchorCol_, curCol_), std::min(anchorRow_, curRow_),
                     std::max(anchorCol_, curCol_), std::max(anchorRow_, curRow_)};
}

void TStringGridModel::SetSelection(const TGridRect& rect)
{
    // The old values are kept so that a request that clamps back to the same state sends no
    // notification.
    const int oldCol = curCol_, oldRow = curRow_, oldACol = anchorCol_, oldARow = anchorRow_;
    // An unnormalised rect is taken as given: Left and Top become the anchor, after clamping.
    anchorCol_ = rect.Left;
    anchorRow_ = rect.Top;
    curCol_ = rect.Right;
    curRow_ = rect.Bottom;
    ClampState();
    if (oldCol != curCol_ || oldRow != curRow_ || oldACol != anchorCol_ || oldARow != anchorRow_)
        Touch();
}

void TStringGridModel::MoveCurrent(int col, int row, bool extend)
{
    const int oldCol = curCol_, oldRow = curRow_, oldACol = anchorCol_, oldARow = anchorRow_;
    curCol_ = col;
    curRow_ = row;
    ClampState();
    // The anchor follows the already clamped current cell, so it stays in the data area.
    if (!extend) {
        anchorCol_ = curCol_;
        anchorRow_ = curRow_;
    }
    if (oldCol != curCol_ || oldRow != curRow_ || oldACol != anchorCol_ || oldARow != anchorRow_)
        Touch();
}

void TStringGridModel::SetTopRow(int row)
{
    // Example: with fixedRows_ 1 and rowCount_ 5, 0 becomes 1 and 9 becomes 4.
    row = std::clamp(row, fixedRows_, rowCount_ - 1);
    if (row == topRow_)
        return;
    topRow_ = row;
    Touch();
}

void TStringGridModel::SetLeftCol(int col)
{
    col = std::clamp(col, fixedCols_, colCount_ - 1);
    if (col == leftCol_)
        return;
    leftCol_ = col;
    Touch();
}

void TStringGridModel::SetOptions(TGridOptions options)
{
    // Setting the same set sends no notification.
    if (options == options_)
        return;
    options_ = options;
    Touch();
}

std::size_t TStringGridModel::MemoryBytes() const
{
    // Counts vector capacities rather than sizes, and whole arena chunks whether used or not.
    std::size_t bytes = sizeof(*this);
    bytes += rows_.capacity() * sizeof(TRow);
    // The rows' blocks live in the arena's chunks.
    bytes += arena_.Bytes();
    bytes += colWidths_.capacity() * sizeof(int) + rowHeights_.capacity() * sizeof(int);
    return bytes;
}

} // namespace platform
