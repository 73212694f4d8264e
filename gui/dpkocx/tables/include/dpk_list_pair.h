// Two lists side by side, the available objects on the left and the chosen
// ones on the right, with an add and a remove button between them: moving
// rows between the lists, the buttons' enabling from the selections, and a
// double click as a press of the matching button. The lists are the
// controls' list windows, reached through RowList.
#pragma once

#include <cstddef>
#include <functional>

#include "dpk_ctlobj.h"
#include "dpk_list_table.h"

// The rows and selection of one list window.
class RowList {
public:
    virtual ~RowList() = default;
    virtual std::size_t count() const = 0;
    virtual const ListRow& rowAt(std::size_t index) const = 0;
    virtual bool isSelected(std::size_t index) const = 0;
    // Selects (or deselects) one row; -1 every row.
    virtual void select(long index, bool on) = 0;
    // Appends a copy of `row`; with `unique`, when a row of the same
    // sequence number is there, answers its index and inserts nothing.
    virtual std::size_t insertRow(const ListRow& row, bool unique) = 0;
    virtual void deleteRow(std::size_t index) = 0;
    // Sorts by `column` whatever its sortable flag says.
    virtual void sortBy(std::size_t column) = 0;
    bool hasSelection() const;
};

// Called with the list, the row's index, the row and the pair's user value.
using PairRowCallback = std::function<void(RowList& list, std::size_t index, const ListRow& row, long user)>;
using PairButton = std::function<void(bool enabled)>;

struct PairParts {
    long user = 0;
    RowList* left = nullptr;
    RowList* right = nullptr;
    PairButton add;
    PairButton remove;
    PairButton addAll;  // optional
    PairButton removeAll;  // optional
    long addCommand = 0;  // the add button's control id
    long removeCommand = 0;  // the remove button's control id
    std::function<void(long command)> sendCommand;  // to the dialog
    PairRowCallback inserted;  // optional, after a row entered a list
    PairRowCallback removed;  // optional, before a row leaves a list
    bool moveMode = true;  // rows leave the source; false: copy mode
};

class CAddDelPair : public ProductPair {
public:
    // Takes the parts: add and remove disabled, the all-buttons enabled
    // when their source list has rows.
    void init(PairParts parts);
    bool initialised() const { return initialised_; }
    // Left's selected rows to the right (leaving the left in move mode).
    void addSelected();
    // Right's selected rows back to the left (inserted in move mode).
    void removeSelected() override;
    void removeAll();
    bool addMatching(const ObjDataList& selection) override;
    // Enables add or remove from the selection of `list`.
    void selectionChanged(const RowList& list);
    // Sends the command of add (left) or remove (right) when `list` has a
    // selection.
    void doubleClicked(const RowList& list);

private:
    std::size_t moveRow(RowList& source, RowList& destination, std::size_t index, bool removeFromSource, bool insert);
    void finishMove(RowList& source, RowList& destination, const std::vector<std::size_t>& placed,
                    bool removeFromSource, bool toRight);
    void moveSelected(RowList& source, RowList& destination, bool removeFromSource, bool insert, bool toRight);

    bool initialised_ = false;
    PairParts parts_;
};
