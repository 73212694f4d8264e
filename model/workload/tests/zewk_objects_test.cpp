// The data models of the workload tree: defaults, the statistics display
// record, the request list a transaction owns, and the id list elements.
#include <gtest/gtest.h>

#include <climits>

#include "zewk_objects.h"

namespace {

TEST(WorkloadObjects, DefaultsOfEachKind)
{
    ZEWK_Application a;
    ZEWK_Program p;
    ZEWK_Transaction t;
    ZEWK_Request r;
    const struct {
        ZEOB_Base* object;
        long kind, name_limit;
    } cases[] = {{&a, 701, 30}, {&p, 702, 30}, {&t, 703, 30}, {&r, 704, 70}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.object->Type(), c.kind);
        EXPECT_EQ(c.object->NameLength(), c.name_limit) << c.kind;
    }
    EXPECT_EQ(a.Importance(), 5);
    EXPECT_EQ(p.Frequency(), 1);
    EXPECT_EQ(p.Cycle_type(), ZEWK_CYCLE_NONE);
    EXPECT_EQ(t.Importance() * 10 + t.Frequency(), 51);
    EXPECT_EQ(std::string(r.Stat_req_lib_cache_addr().View()), "EEEEEEEEEEEEEEEE");
    EXPECT_EQ(r.Abs_imp(), 5.0);
    EXPECT_EQ(r.Abs_freq(), 1.0);
    EXPECT_EQ(t.Stats_display(), nullptr);
    EXPECT_EQ(t.Req_list(), nullptr);
    EXPECT_EQ(r.Stats_display(), nullptr);
}

// Figures that exercise every field, one out of the 32-bit range each way.
stats_struct Sample()
{
    stats_struct s;
    s.session_index = 12;
    s.session_serial = 345;
    s.start_time.Copy("12/31/1999 23:59:59");
    s.end_time.Copy("01/01/2000 00:00:01");
    long* figures[] = {&s.nano_start_time, &s.nano_end_time,   &s.uga_memory,     &s.pga_memory,   &s.db_block_change,
                       &s.db_block_gets,   &s.consistent_gets, &s.physical_reads, &s.redo_entries, &s.redo_size,
                       &s.t_scan_rows_got, &s.sort_memory,     &s.sort_disk,      &s.sort_rows};
    long value = 100;
    for (long* f : figures)
        *f = value++;
    s.consistent_gets = 5000000000L;
    s.sort_disk = -5000000000L;
    s.elapsed = 77;
    return s;
}

TEST(WorkloadObjects, TheDisplayRecordCopiesTheStatisticsAndIsOwned)
{
    ZEWK_Request r;
    r.Req_stats() = Sample();
    zewk_stats_display_t* d = r.Make_stats_display();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(r.Stats_display(), d);
    EXPECT_EQ(d->session_index.Int(), 12);
    EXPECT_EQ(d->session_serial.Int(), 345);
    EXPECT_EQ(std::string(d->start_time.View()), "12/31/1999 23:59:59");
    EXPECT_EQ(std::string(d->end_time.View()), "01/01/2000 00:00:01");
    const ZEVA_Int* figures[] = {&d->nano_start_time, &d->nano_end_time,   &d->uga_memory,     &d->pga_memory,
                                 &d->db_block_change, &d->db_block_gets,   &d->physical_reads, &d->redo_entries,
                                 &d->redo_size,       &d->t_scan_rows_got, &d->sort_memory,    &d->sort_rows};
    const int expected[] = {100, 101, 102, 103, 104, 105, 107, 108, 109, 110, 111, 113};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(figures[i]->Int(), expected[i]) << i;
    // Out of range: the bound, not a wrapped value.
    EXPECT_EQ(d->consistent_gets.Int(), INT32_MAX);
    EXPECT_EQ(d->sort_disk.Int(), INT32_MIN);

    // A copy keeps the statistics, not the record; a new record replaces
    // the old one; Reset frees it.
    ZEWK_Request copy(r);
    EXPECT_EQ(copy.Stats_display(), nullptr);
    EXPECT_EQ(copy.Req_stats().consistent_gets, 5000000000L);
    std::unique_ptr<ZEEL_Element> clone(r.Clone());
    EXPECT_EQ(dynamic_cast<ZEWK_Request&>(*clone).Stats_display(), nullptr);
    r.Req_stats().session_index = 13;
    EXPECT_EQ(r.Make_stats_display()->session_index.Int(), 13);
    r.Reset();
    EXPECT_EQ(r.Stats_display(), nullptr);

    ZEWK_Transaction t;
    t.Txn_stats() = Sample();
    EXPECT_EQ(t.Make_stats_display()->physical_reads.Int(), 107);
    ZEWK_Transaction t_copy(t);
    EXPECT_EQ(t_copy.Stats_display(), nullptr);
    EXPECT_EQ(t_copy.Txn_stats().physical_reads, 107);
}

// A request that counts its destructions.
struct CountedRequest : ZEWK_Request {
    explicit CountedRequest(int* freed) : freed(freed) { }
    CountedRequest(const CountedRequest& other) = default;
    ~CountedRequest() override { ++*freed; }
    ZEEL_Element* Clone() const override { return new CountedRequest(*this); }
    int* freed;
};

TEST(WorkloadObjects, ATransactionFreesItsRequestListWithTheRequests)
{
    int freed = 0;
    {
        ZEWK_Transaction t;
        // The collapse's list: pointers the transaction owns through it,
        // plus one clone the list owns itself.
        auto* list = new ZELI_List(ZELI_REFERENCE);
        list->Append(new CountedRequest(&freed));
        list->Append(new CountedRequest(&freed));
        CountedRequest original(&freed);
        list->Append(&original, ZELI_CLONE);
        EXPECT_EQ(t.Req_list(list), list);
        EXPECT_EQ(t.Req_list(list), list);  // the same list again stays
        EXPECT_EQ(freed, 0);

        // A copy starts without a list; the original keeps it.
        ZEWK_Transaction copy(t);
        EXPECT_EQ(copy.Req_list(), nullptr);
        EXPECT_EQ(t.Req_list()->Count(), 3);

        t.Reset();
        EXPECT_EQ(t.Req_list(), nullptr);
        EXPECT_EQ(freed, 3);

        // Replaced and then freed by the destructor.
        auto* second = new ZELI_List(ZELI_REFERENCE);
        second->Append(new CountedRequest(&freed));
        t.Req_list(second);
        t.Req_list(nullptr);
        EXPECT_EQ(freed, 4);
        auto* third = new ZELI_List(ZELI_REFERENCE);
        third->Append(new CountedRequest(&freed));
        t.Req_list(third);
    }
    // The third list's request and the stack original.
    EXPECT_EQ(freed, 6);
}

TEST(WorkloadObjects, IdElementsCloneAsTheirOwnKind)
{
    ZELI_List list(ZELI_CLONE);
    ZEWK_ApplicationId a(11);
    ZEWK_ProgramId p;
    p = 22;
    ZEWK_TransactionId t(33);
    ZEWK_RequestId r;
    r = ZEWK_RequestId(44);
    for (ZEEL_Element* e : std::initializer_list<ZEEL_Element*>{&a, &p, &t, &r})
        list.Append(e);
    EXPECT_NE(list[0], &a);  // owned clones
    ASSERT_NE(dynamic_cast<ZEWK_ApplicationId*>(list[0]), nullptr);
    ASSERT_NE(dynamic_cast<ZEWK_ProgramId*>(list[1]), nullptr);
    ASSERT_NE(dynamic_cast<ZEWK_TransactionId*>(list[2]), nullptr);
    ASSERT_NE(dynamic_cast<ZEWK_RequestId*>(list[3]), nullptr);
    EXPECT_EQ(dynamic_cast<ZEWK_ProgramId*>(list[0]), nullptr);
    long ids[4];
    for (int i = 0; i < 4; ++i)
        ids[i] = *dynamic_cast<ZEOB_Id*>(list[i]);
    EXPECT_EQ(ids[0] * 1000000 + ids[1] * 10000 + ids[2] * 100 + ids[3], 11223344);
    EXPECT_EQ(static_cast<long>(ZEWK_RequestId()), 0);
}

}  // namespace
