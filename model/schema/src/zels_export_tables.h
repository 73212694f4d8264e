// The tables of a schema read set-wise for the walks that write them (the
// definition file, the volume statements): the rows of a batch of tables,
// of their columns and of their constraints are read a few statements per
// batch instead of several statements per object.
#pragma once

#include <functional>
#include <vector>

class ZETB_Table;

// Reads the tables of ids as prototype.Select(0, 0) reads each one and hands
// them to take in the order of ids. Each table handed is a copy of
// prototype (its class, Mod and Flags) with its rows, children and segment,
// freed after take returns. A table the batch cannot read as a whole (a
// view, a missing row) is read by prototype.Select(0, 0) itself (its failure
// passed on) and handed as prototype. A prototype of a class other than
// ZETB_Table or ZETB_CvnTable, or one that tolerates vanished rows
// (ZEOB_K_MOD_ADDED), reads every table that way.
void zels_select_tables(ZETB_Table& prototype, const std::vector<long>& ids,
                        const std::function<void(ZETB_Table&)>& take);
