// The package "storage" of zeglue: what the analysis's rules read of the
// storage objects and the writers of their recommendations.
//
//   storage::init(), storage::release()   nothing to set up or release
//   storage::segment_types(tablespace)    the bits of the kinds of segments
//                                         stored under the tablespace (0x1
//                                         other, 0x2 rollback, 0x4
//                                         temporary, 0x8 cluster, 0x10
//                                         index, 0x20 table)
//   storage::segment_count(tablespace)    the number of its segments
//   storage::system_segment_count(tablespace)
//                                         of those, the ones SYSTEM owns
//                                         (counted when any is a cluster,
//                                         index or table segment; else 0)
//   storage::dedicated_type(tablespace, type)
//                                         stores the tablespace's dedicated
//                                         type
//   storage::tablespace_recommend(tablespace, status, changed_flags,
//                         initial, next, pctincrease, minextents, maxextents)
//                                         stores the recommendation of a
//                                         tablespace (-999: none)
//   storage::user_info(user, item)        for a database user: 1 the number
//                                         of users on its default
//                                         tablespace, 2 on its temporary
//                                         one, 3 whether it is the system's
//                                         user alone on its default one
//   storage::user_recommend(user, status, changed_flags, default_ts,
//                           temporary_ts)
//                                         stores the recommendation of a
//                                         user ('-999': none)
//   storage::tablespace_reset(database)   undoes the recommendations of the
//                                         database's tablespaces
//   storage::user_reset(database)         undoes those of its users
//
// The package is not among those an imported user-rule script may load;
// the writers refuse to run in restricted mode besides.
#include "zedbu_dbuser.h"
#include "zeglue.h"
#include "zets_tablespace.h"

namespace {

// The tablespace of argument 0, read with its segment information.
ZETS_CvnTablespace Tablespace_info(ZEKB_Link& link)
{
    link.Check_args(1, 1);
    ZETS_CvnTablespace tablespace;
    tablespace.Id(zeglue::Integer(link, 0));
    tablespace.Select();
    tablespace.GetSegmentInfo();
    return tablespace;
}

void Segment_types(ZEKB_Link& link)
{
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(Tablespace_info(link).Segment_types()));
}

void Segment_count(ZEKB_Link& link)
{
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(Tablespace_info(link).Segment_count()));
}

void System_segment_count(ZEKB_Link& link)
{
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(Tablespace_info(link).System_segment_count()));
}

void Dedicated_type(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(2, 2);
    ZETS_CvnTablespace tablespace;
    tablespace.Id(zeglue::Integer(link, 0));
    tablespace.Select();
    tablespace.Dedicated_type(zeglue::Integer(link, 1));
    tablespace.Update_dedicated_type();
    zeglue::Succeed(link);
}

void Tablespace_recommend(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(8, 8);
    ZETS_CvnTablespace tablespace;
    tablespace.Id(zeglue::Integer(link, 0));
    tablespace.Select();
    tablespace.Status(zeglue::Integer(link, 1));
    tablespace.Changed_flags(zeglue::Integer(link, 2));
    tablespace.Recom_Storage_initial(zeglue::Integer(link, 3));
    tablespace.Recom_Storage_next(zeglue::Integer(link, 4));
    tablespace.Recom_Storage_pctincrease(zeglue::Integer(link, 5));
    tablespace.Recom_Storage_minextents(zeglue::Integer(link, 6));
    tablespace.Recom_Storage_maxextents(zeglue::Integer(link, 7));
    tablespace.Update();
    zeglue::Succeed(link);
}

void User_info(ZEKB_Link& link)
{
    link.Check_args(2, 2);
    ZEDBU_CvnDbUser user;
    user.Id(zeglue::Integer(link, 0));
    user.Select();
    user.GetDbUserInfo();
    const long item = zeglue::Integer(link, 1);
    const long value = item == 1 ? user.Default_ts_count() : item == 2 ? user.Temporary_ts_count() : user.Is_system();
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(value));
}

void User_recommend(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(5, 5);
    ZEDBU_CvnDbUser user;
    user.Id(zeglue::Integer(link, 0));
    user.Select();
    user.Status(zeglue::Integer(link, 1));
    user.Changed_flags(zeglue::Integer(link, 2));
    user.Recom_Default_ts_name(zeglue::Text(link, 3));
    user.Recom_Temporary_ts_name(zeglue::Text(link, 4));
    user.Update_recommendations();
    zeglue::Succeed(link);
}

// The recommendations of the database's tablespaces or users undone, as an
// analysis does before it recommends anew.
template <class T, void (T::*Reset)()>
void Reset_recommendations(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(1, 1);
    T cursor;
    cursor.Parent(zeglue::Integer(link, 0));
    (cursor.*Reset)();
    zeglue::Succeed(link);
}

}  // namespace

// The entry function, exported under the package's name.
extern "C" void storage()
{
    zeglue::Define("storage", "init", zeglue::Nothing);
    zeglue::Define("storage", "release", zeglue::Nothing);
    zeglue::Define("storage", "segment_types", Segment_types);
    zeglue::Define("storage", "segment_count", Segment_count);
    zeglue::Define("storage", "system_segment_count", System_segment_count);
    zeglue::Define("storage", "dedicated_type", Dedicated_type);
    zeglue::Define("storage", "tablespace_recommend", Tablespace_recommend);
    zeglue::Define("storage", "user_info", User_info);
    zeglue::Define("storage", "user_recommend", User_recommend);
    zeglue::Define("storage", "tablespace_reset",
                   Reset_recommendations<ZETS_CvnTablespace, &ZETS_CvnTablespace::ResetRepositoryTablespaces>);
    zeglue::Define("storage", "user_reset",
                   Reset_recommendations<ZEDBU_CvnDbUser, &ZEDBU_CvnDbUser::ResetRepositoryDbUsers>);
}
