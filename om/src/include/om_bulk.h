// Bulk reads into the object cache: the rows of many objects, and the links
// of many holders, with one query per class (or association) and batch of
// identities instead of one query per object.
//
// They are a read-ahead only: each enters exactly what the per-object read
// would enter (the same representation in state stored with its links set
// up; the same link list in the same order), and nothing else. An object or
// collection already cached is left as it is, so pending changes and the
// cache's invalidation (clear, discard, transaction end) work as before. An
// identity whose row is missing or of another class is skipped: its
// per-object read then raises the message it always raised. Used only under
// the object-model lock.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "om_objectid.h"

class LinkObjectIDCollection;

// The sequence numbers wanted are read as ranges (one statement per class
// or association, executed once per range): a gap of more than kBulkGap
// numbers between two wanted ones starts a new range, so at most that many
// rows not wanted are read per wanted one, and a scattered set costs one
// execution per object, as the per-object reads do.
inline constexpr std::int32_t kBulkGap = 16;

// The ranges of `sorted` (ascending, distinct): inclusive bounds, a new range
// after a gap of more than kBulkGap.
std::vector<std::pair<std::int32_t, std::int32_t>> omSequenceRanges(const std::vector<std::int32_t>& sorted);

// Reads the rows of the objects of `ids` that are not cached, per type, and
// enters them in the cache. Types without a class (abstract or unknown) are
// skipped. Fewer than two uncached objects of a type are left to the
// per-object read.
void omLoadObjects(const ObjectIDList& ids);

// Reads the rows of `holders` (as omLoadObjects), then fills the link
// collection of `association` of every holder that has not read it, one
// statement per association; a holder without links gets an empty list. A
// holder whose class has no collection of that association is skipped. With
// `linked`, every identity the holders' collections now hold is appended
// once, in order of first appearance.
void omLoadLinks(const ObjectIDList& holders, long association, ObjectIDList* linked = nullptr);
// The same for several associations of one kind and side (others are
// skipped), read together: one statement for all of them.
void omLoadLinks(const ObjectIDList& holders, const std::vector<long>& associations, ObjectIDList* linked = nullptr);

// Fills `childIDs` with what `children` (a collection of its holder) holds,
// as its load does, then reads ahead as omLoadLinks(childIDs, associations,
// linked), the links being of `kind` with the children on `side`. When the
// collection has not been read, the children and their links come from one
// statement joining the two (the holder in its WHERE clause) instead of one
// for the children and one per range of their sequence numbers; a result
// that cannot be told apart unambiguously (a child listed twice, a link row
// stored twice, a child of a type without a class) is read the other way.
void omLoadChildLinks(LinkObjectIDCollection& children, long kind, long side, const std::vector<long>& associations,
                      ObjectIDList& childIDs, ObjectIDList* linked = nullptr);
