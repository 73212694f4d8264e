// The add/delete list pair.
#include "dpk_list_pair.h"

#include <algorithm>

// Moves rows between two lists and keeps the buttons between them in step with the selections.
// Every move goes through moveRow, one row at a time, and a move that inserts rows ends in
// finishMove, which selects the new rows, sets the buttons and sorts. Until init has supplied the
// lists, the public operations do nothing. Selection is asked row by row, so an empty list has
// none.
bool RowList::hasSelection() const
{
    for (std::size_t i = 0; i < count(); ++i)
        if (isSelected(i))
            return true;
    return false;
}

namespace {

void press(const PairButton& button, bool enabled)
{
    if (button)
        button(enabled);
}

}  // namespace

void CAddDelPair::init(PairParts parts)
{
    // The lists are held as plain pointers and read at once below, so both must be set and must
    // outlive the pair.
    parts_ = std::move(parts);
    initialised_ = true;
    press(parts_.add, false);
    press(parts_.remove, false);
    press(parts_.addAll, parts_.left->count() > 0);
    press(parts_.removeAll, parts_.right->count() > 0);
}

// The order matters: the row is copied before either list changes, `removed` runs while the row is
// still at `index`, and the deletion comes last. With unique insertion, `placed` may be the index
// of a row that was already there, and `inserted` is called for it too.
std::size_t CAddDelPair::moveRow(RowList& source, RowList& destination, std::size_t index, bool removeFromSource,
                                 bool insert)
{
    const ListRow copy = source.rowAt(index);
    std::size_t placed = 0;
    if (insert)
        placed = destination.insertRow(copy, true);
    if (removeFromSource && parts_.removed)
        parts_.removed(source, index, source.rowAt(index), parts_.user);
    if (insert && parts_.inserted)
        parts_.inserted(destination, placed, destination.rowAt(placed), parts_.user);
    if (removeFromSource)
        source.deleteRow(index);
    return placed;
}

void CAddDelPair::finishMove(RowList& source, RowList& destination, const std::vector<std::size_t>& placed,
                             bool removeFromSource, bool toRight)
{
    // Clears the old selection so that only the rows just placed end up selected.
    destination.select(-1, false);
    for (std::size_t index : placed)
        destination.select(static_cast<long>(index), true);
    press(toRight ? parts_.add : parts_.remove, source.hasSelection());
    if (source.count() == 0)
        press(toRight ? parts_.addAll : parts_.removeAll, false);
    press(toRight ? parts_.remove : parts_.add, removeFromSource);
    if (destination.count() > 0)
        press(toRight ? parts_.removeAll : parts_.addAll, true);
    // Must stay last: the sort reorders the rows, after which the indices in `placed` no longer
    // name them.
    destination.sortBy(1);
}

void CAddDelPair::moveSelected(RowList& source, RowList& destination, bool removeFromSource, bool insert, bool toRight)
{
    std::vector<std::size_t> placed;
    bool moved = false;
    // Runs from the end so that a deletion never shifts a row still to be visited. With rows 1 and
    // 3 selected and two rows in the destination, row 3 lands at 2 and row 1 at 3; appending keeps
    // the earlier indices valid.
    for (std::size_t i = source.count(); i-- > 0;) {
        if (!source.isSelected(i))
            continue;
        const std::size_t at = moveRow(source, destination, i, removeFromSource, insert);
        if (insert)
            placed.push_back(at);
        moved = true;
    }
    if (moved && insert)
        finishMove(source, destination, placed, removeFromSource, toRight);
}

void CAddDelPair::addSelected()
{
    if (initialised_)
        moveSelected(*parts_.left, *parts_.right, parts_.moveMode, true, true);
}

void CAddDelPair::removeSelected()
{
    if (initialised_)
        moveSelected(*parts_.right, *parts_.left, true, parts_.moveMode, false);
}

void CAddDelPair::removeAll()
{
    if (!initialised_)
        return;
    // Works by selecting every right row and then taking the ordinary path back.
    parts_.right->select(-1, true);
    removeSelected();
}

// Goes by identity and ignores what is selected in the left list. Entries that match no row are
// passed over, and true needs just one match.
bool CAddDelPair::addMatching(const ObjDataList& selection)
{
    if (!initialised_)
        return false;
    RowList& left = *parts_.left;
    std::vector<std::size_t> placed;
    for (const CObjData& wanted : selection) {
        const long family = typeCodeFamily(wanted.typeCode);
        for (std::size_t i = left.count(); i-- > 0;) {
            const ListRow& row = left.rowAt(i);
            if (typeCodeFamily(row.typeCode) == family && row.sequenceNumber() == wanted.sequenceNumber)
                placed.push_back(moveRow(left, *parts_.right, i, parts_.moveMode, true));
        }
    }
    if (placed.empty())
        return false;
    finishMove(left, *parts_.right, placed, parts_.moveMode, true);
    return true;
}

void CAddDelPair::selectionChanged(const RowList& list)
{
    if (!initialised_)
        return;
    if (&list == parts_.right)
        press(parts_.remove, list.hasSelection());
    else if (&list == parts_.left)
        press(parts_.add, list.hasSelection());
}

// Moves nothing itself: the dialog receives the same command as from the button and carries it
// out.
void CAddDelPair::doubleClicked(const RowList& list)
{
    if (!initialised_ || !list.hasSelection() || !parts_.sendCommand)
        return;
    if (&list == parts_.right)
        parts_.sendCommand(parts_.removeCommand);
    else if (&list == parts_.left)
        parts_.sendCommand(parts_.addCommand);
}
