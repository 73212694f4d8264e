// Findings, the analysis audit and the journal against a repository made
// from the schema script: the recommendation tree written through the audit
// writer and read back level by level, reviews in two sessions, the paragraph
// split, the reports, the batch delete, and the journal's segments.
#include <cstdlib>
#include <string>
#include <vector>

#include "zeau_audit.h"
#include "zejm_journal.h"
#include "zeob_base.h"
#include "zeob_test_env.h"
#include "zevd_validate.h"
#include "zeob_msgids.h"
#include "zewr_report_writer.h"

namespace {

// The progress messages shown, in order.
std::vector<std::string> g_progress;
// Installed through zeut_set_wip(); it keeps the messages so that a test can compare their number
// and order.
void Progress(const ZEST_String& text)
{
    g_progress.emplace_back(text.View());
}

// The delete test also writes these two ids as plain 10 and 20 in its SQL, so a change here has to
// be made there as well.
constexpr long kSession = 10;
constexpr long kOther = 20;

class AuditTest : public RepositoryTest {
protected:
    // The environment variables and the progress callback belong to the process, not to the
    // fixture. Clearing them here keeps them from reaching the next test, even when an assertion
    // ended this one early.
    void TearDown() override
    {
        unsetenv("analysis_delete");
        unsetenv("trace_report");
        zeut_set_wip(nullptr);
        RepositoryTest::TearDown();
    }

    // The argument goes straight after FROM, so it is a table name, optionally followed by a WHERE
    // clause.
    static long Rows(const std::string& where) { return Number("SELECT COUNT(*) FROM " + where); }

    // One row of text in the given style.
    static void Row(ZEAU_Audit& a, long style, const std::string& text)
    {
        a.Style(style);
        a.Text(ZEST_String(text.c_str()));
        a.Insert();
    }

    // Writes the analysis of session `session`:
    //   container "Memory" (level 0): findings on 55 (rejectable) and 56
    //   container "Disks" (level 0) > container "Disk a" (level 1): finding on 77
    static void WriteAnalysis(long session)
    {
        // Leaves four audit rows, one ahead of the containers and one for each finding, and six
        // rows in ZE_VALIDATE, three containers and three findings. Other tests check these
        // totals.
        ZEAU_Audit a;
        a.Id(session);
        a.InsertOpen();
        Row(a, ZEAU_K_LINE, "before any container");
        // For a container the first argument is its level, not an object id. The writer numbers
        // containers itself in the order they are started, so Memory becomes 1, Disks 2 and Disk a
        // 3.
        a.StartValidate(0, ZE_K_OBJ_CONTAINER, ZEST_String(""), ZEST_String("Memory"), 0);
        a.EndValidate();
        // For a finding the first argument is the object's id. The closing 1 makes it rejectable;
        // the finding on 56 passes 0 and is not.
        a.StartValidate(55, 300, ZEST_String("db_block_buffers"), ZEST_String("Raise the buffers"), 1);
        Row(a, ZEAU_K_LINE, "the hit ratio is low");
        a.EndValidate();
        a.StartValidate(56, 300, ZEST_String(""), ZEST_String("Keep the pool"), 0);
        Row(a, ZEAU_K_LINE, "the pool is fine");
        a.EndValidate();
        a.StartValidate(0, ZE_K_OBJ_CONTAINER, ZEST_String(""), ZEST_String("Disks"), 0);
        a.EndValidate();
        a.StartValidate(1, ZE_K_OBJ_CONTAINER, ZEST_String(""), ZEST_String("Disk a"), 0);
        a.EndValidate();
        a.StartValidate(77, 602, ZEST_String(""), ZEST_String("Move the log"), 1);
        Row(a, ZEAU_K_BULLET, "the disk is busy");
        a.EndValidate();
        a.InsertClose();
    }

    // The pointer belongs to the parent's list and is lost when that parent is loaded again or
    // destroyed.
    static ZEVD_Validate* Child(ZEVD_Validate& v, int i)
    {
        return static_cast<ZEVD_Validate*>((*v.RecommendationList())[i]);
    }
};

TEST_F(AuditTest, TreeIsWrittenThroughTheAuditAndLoadedLevelByLevel)
{
    WriteAnalysis(kSession);
    ZEVD_Validate root;
    root.TuneSession(kSession);
    // Rows at the top of the tree have parent 0, so a record with object id 0 acts as the root
    // although no such row exists.
    root.ObjectId(0);
    // The recommendation page's load: a cancel at the first progress
    // message loads nothing; otherwise the progress frames the load.
    g_progress.clear();
    zeut_set_wip(Progress);
    zeut_set_ctrl_c();
    EXPECT_EQ(Catch([&] { root.LoadRecommendationList(1); }).status, ZEOB_MSG_CANCELLED);
    zeut_clear_ctrl_c();
    EXPECT_EQ(root.Loaded(), 0);
    root.LoadRecommendationList(1);
    root.LoadRecommendationList(0);  // a reload replaces, never doubles
    zeut_set_wip(nullptr);
    // The first message comes from the cancelled attempt, which got no further and so has no
    // closing message. The next two frame the full load, and the reload with 0 adds nothing.
    EXPECT_EQ(
        g_progress,
        (std::vector<std::string>{"Loading the recommendations ...", "Loading the recommendations ...", "Done."}));
    ASSERT_EQ(root.RecommendationList()->Count(), 2);
    EXPECT_EQ(root.Loaded(), 1);

    ZEVD_Validate* memory = Child(root, 0);
    ZEVD_Validate* disks = Child(root, 1);
    EXPECT_EQ(std::string(memory->Recommendation().View()), "Memory");
    EXPECT_EQ(memory->ObjectType(), ZE_K_OBJ_CONTAINER);
    // Object ids of containers are the writer's running numbers, and they are what the children
    // carry as their parent.
    EXPECT_EQ(memory->ObjectId(), 1);
    EXPECT_EQ(memory->Child_count(), 2);
    EXPECT_EQ(disks->ObjectId(), 2);
    EXPECT_EQ(disks->Child_count(), 1);
    // Loading the root counts the children of Memory but does not read them.
    EXPECT_EQ(memory->Loaded(), 0);

    memory->LoadRecommendationList();
    ASSERT_EQ(memory->RecommendationList()->Count(), 2);
    ZEVD_Validate* buffers = Child(*memory, 0);
    EXPECT_EQ(buffers->ObjectId(), 55);
    EXPECT_EQ(buffers->Parent_container(), 1);
    // A finding takes the level of the container it stands in, so those under Memory have 0 and
    // the one under Disk a has 1.
    EXPECT_EQ(buffers->Level(), 0);
    EXPECT_TRUE(buffers->IsRejectable());
    EXPECT_EQ(buffers->Status(), ZEVD_K_REJECTABLE | ZEVD_K_WRITTEN);
    EXPECT_EQ(std::string(buffers->AttributeName().View()), "db_block_buffers");
    // The explanation is the one row written between start and end.
    EXPECT_EQ(buffers->DetailsEnd() - buffers->DetailsStart(), 1);
    EXPECT_FALSE(Child(*memory, 1)->IsRejectable());

    disks->LoadRecommendationList();
    ZEVD_Validate* disk_a = Child(*disks, 0);
    EXPECT_EQ(disk_a->ObjectId(), 3);
    EXPECT_EQ(disk_a->Parent_container(), 2);
    EXPECT_EQ(disk_a->Level(), 1);
    EXPECT_EQ(disk_a->Child_count(), 1);
    disk_a->LoadRecommendationList();
    EXPECT_EQ(Child(*disk_a, 0)->ObjectId(), 77);
    EXPECT_EQ(Child(*disk_a, 0)->Level(), 1);

    // An empty container counts 0; the existence checks.
    ZEVD_Validate probe;
    probe.TuneSession(kSession);
    // The two checks are independent of each other: type 602 belongs to the finding on 77, while
    // object 56 has type 300. Both still succeed, because each looks at its own column.
    probe.ObjectType(602);
    probe.ObjectId(56);
    EXPECT_TRUE(probe.ExistsForType());
    EXPECT_TRUE(probe.ExistsForId());
    probe.ObjectType(401);
    probe.ObjectId(99);
    EXPECT_FALSE(probe.ExistsForType());
    EXPECT_FALSE(probe.ExistsForId());

    // SelectById fills the target from the row.
    ZEVD_Validate target;
    target.TuneSession(kSession);
    // Session, object id and type together form the key that SelectById() reads from the target.
    // The probe it is called on still holds 401 and 99, which do not affect the result.
    target.ObjectId(77);
    target.ObjectType(602);
    probe.SelectById(&target);
    EXPECT_EQ(std::string(target.Recommendation().View()), "Move the log");
    EXPECT_EQ(target.Parent_container(), 3);
}

TEST_F(AuditTest, ReviewChangesOnlyTheFindingOfItsOwnSession)
{
    WriteAnalysis(kSession);
    WriteAnalysis(kOther);  // same objects and segment ids in another session
    ZEVD_Validate memory;
    memory.TuneSession(kSession);
    // The container's row is not read first; its number and the session are all that the load of
    // its children needs.
    memory.ObjectId(1);
    memory.LoadRecommendationList();
    ZEVD_Validate* buffers = Child(memory, 0);
    // The rejected mark is the lowest bit: 0x10800 becomes 0x10801 in memory, and the row changes
    // when UpdateStatus() is called.
    EXPECT_EQ(buffers->StatusOr(ZEVD_K_REJECTED), 0x10801);
    buffers->UpdateStatus();

    const std::string where = " FROM ZE_VALIDATE WHERE ZE_OBJECT_ID = 55 AND ZE_ID = ";
    EXPECT_EQ(Number("SELECT ZE_STATUS" + where + std::to_string(kSession)), 0x10801);
    // The other session's finding has the same object and the same segment range, so the session
    // id alone keeps this update away from it.
    EXPECT_EQ(Number("SELECT ZE_STATUS" + where + std::to_string(kOther)), 0x10800);
    EXPECT_EQ(buffers->StatusClear(ZEVD_K_REJECTED), 0x10800);
    buffers->UpdateStatus();
    EXPECT_EQ(Number("SELECT ZE_STATUS" + where + std::to_string(kSession)), 0x10800);
}

TEST_F(AuditTest, FindingWriterKeepsItsNumberingAndWritesEachFindingOnce)
{
    ZEAU_Audit a;
    a.Id(kSession);
    a.InsertOpen();
    // With no container started yet, the finding is stored at level -1 under parent 0.
    a.StartValidate(9, 401, ZEST_String(""), ZEST_String("before"), 0);
    a.EndValidate();
    a.EndValidate();  // a second end writes nothing
    a.InsertClose();
    a.InsertOpen();
    EXPECT_EQ(Rows("ZE_VALIDATE"), 1);
    EXPECT_EQ(Number("SELECT ZE_LEVEL FROM ZE_VALIDATE"), -1);
    EXPECT_EQ(Number("SELECT ZE_PARENT_CONTAINER FROM ZE_VALIDATE"), 0);

    // Levels outside the table are refused and change nothing.
    for (long level : {-1L, 20L})
        EXPECT_EQ(
            Catch([&] { a.StartValidate(level, ZE_K_OBJ_CONTAINER, ZEST_String(""), ZEST_String("x"), 0); }).status,
            ZEAU_MSG_BAD_LEVEL);
    // The refused starts left no finding open, so this end writes nothing and the table still
    // holds its one row.
    a.EndValidate();
    a.InsertClose();
    EXPECT_EQ(Rows("ZE_VALIDATE"), 1);
    a.InsertOpen();

    // Another writer's end does not release this writer's numbering.
    a.StartValidate(0, ZE_K_OBJ_CONTAINER, ZEST_String(""), ZEST_String("c1"), 0);
    {
        ZEAU_Audit other;
    }
    a.EndValidate();
    a.StartValidate(19, ZE_K_OBJ_CONTAINER, ZEST_String(""), ZEST_String("deep"), 0);
    a.EndValidate();
    a.InsertClose();
    EXPECT_EQ(Number("SELECT ZE_OBJECT_ID FROM ZE_VALIDATE WHERE ZE_RECOMMENDATION = 'c1'"), 1);
    // The number after c1 is 2, so neither the refused levels nor the other writer used one up or
    // started the count again.
    EXPECT_EQ(Number("SELECT ZE_OBJECT_ID FROM ZE_VALIDATE WHERE ZE_RECOMMENDATION = 'deep'"), 2);
    ASSERT_NE(ZEAU_Audit::PendingFinding(), nullptr);
}

TEST_F(AuditTest, ParagraphsAreStoredInPiecesOf132CharactersAndTraceRowsOnlyWhenAsked)
{
    ZEAU_Audit a;
    a.Id(kSession);
    // A row cannot be inserted before InsertOpen(); the failed attempt takes no segment number, as
    // the paragraph below starts at 1.
    EXPECT_EQ(Catch([&] { Row(a, ZEAU_K_LINE, "no stream"); }).status, 7072);
    a.InsertOpen();
    std::string text;
    // The 300 characters take 750 bytes. They are split by character into 132 + 132 + 36, which
    // gives segments 1 to 3.
    for (int i = 0; i < 150; ++i)
        text += "é€";  // 300 characters of more than one byte
    Row(a, ZEAU_K_PARAGRAPH, text);
    EXPECT_EQ(a.Segment_id(), 3);
    // Exactly 132 characters fit in one piece, with no empty piece after it, so this is segment 4.
    Row(a, ZEAU_K_PARAGRAPH, std::string(132, 'p'));
    // Lines are not split the way paragraphs are: 200 characters still use a single number,
    // segment 5.
    Row(a, ZEAU_K_LINE, std::string(200, 'l'));
    EXPECT_EQ(a.Segment_id(), 5);
    // From here on rows count as trace output. They are dropped without using a segment number
    // until TraceReport(1) turns them on, so the bullet below becomes segment 6.
    a.Trace(1);
    Row(a, ZEAU_K_LINE, "trace off");
    EXPECT_EQ(a.Segment_id(), 5);
    a.TraceReport(1);
    Row(a, ZEAU_K_BULLET, "trace on");
    a.InsertClose();

    EXPECT_EQ(Number("SELECT LENGTH(ZE_TEXT) FROM ZE_KB_AUDIT WHERE ZE_SEGMENT_ID = 1"), 132);
    EXPECT_EQ(Number("SELECT LENGTH(ZE_TEXT) FROM ZE_KB_AUDIT WHERE ZE_SEGMENT_ID = 3"), 36);
    // The pieces joined in order must give back the text unchanged, which shows that no character
    // was lost or cut in the middle of its bytes.
    EXPECT_EQ(Text("SELECT ZE_TEXT FROM ZE_KB_AUDIT WHERE ZE_SEGMENT_ID = 1") +
                  Text("SELECT ZE_TEXT FROM ZE_KB_AUDIT WHERE ZE_SEGMENT_ID = 2") +
                  Text("SELECT ZE_TEXT FROM ZE_KB_AUDIT WHERE ZE_SEGMENT_ID = 3"),
              text);
    EXPECT_EQ(Rows("ZE_KB_AUDIT WHERE ZE_SEGMENT_ID = 4"), 1);
    EXPECT_EQ(Number("SELECT ZE_STYLE FROM ZE_KB_AUDIT WHERE ZE_SEGMENT_ID = 6"), 104);

    // The trace bullet shows only with flag 0x2.
    ZEAU_Audit plain;
    plain.Id(kSession);
    plain.Flags(1);
    plain.Report(6, 6);
    EXPECT_EQ(std::string(plain.ReportText().View()).find("trace on"), std::string::npos);
    ZEAU_Audit traced;
    traced.Id(kSession);
    traced.Flags(ZEAU_K_SHOW_TRACE);
    traced.Report(6, 6);
    EXPECT_NE(std::string(traced.ReportText().View()).find("trace on"), std::string::npos);
    EXPECT_EQ(traced.DetailMode(), 1);
}

TEST_F(AuditTest, DetailReportJoinsParagraphsAndIgnoresHeadings)
{
    ZEAU_Audit a;
    a.Id(kSession);
    a.InsertOpen();
    // The trailing numbers are the segment ids the rows receive; the calls to Report() below
    // select their ranges by them.
    Row(a, ZEAU_K_HEADING0, "Heading");  // 1
    Row(a, ZEAU_K_HEADING0 + 1, "Sub");  // 2
    Row(a, ZEAU_K_PARAGRAPH, "alpha beta ");  // 3
    Row(a, ZEAU_K_PARAGRAPH, "gamma delta");  // 4
    a.New_line(1);  // 5
    Row(a, ZEAU_K_LINE, "last line");  // 6
    a.InsertClose();

    ZEAU_Audit headings;
    headings.Id(kSession);
    headings.Report(1, 2);
    EXPECT_TRUE(headings.ReportText().IsEmpty()) << headings.ReportText().Text();

    ZEAU_Audit detail;
    detail.Id(kSession);
    detail.Report(3, 6);
    const std::string out(detail.ReportText().View());
    // Segments 3 and 4 come out as one running text. The blank between the words is the one stored
    // at the end of segment 3.
    EXPECT_NE(out.find("alpha beta gamma delta"), std::string::npos) << out;
    // One blank line after the paragraph, not two (the blank row is dropped).
    const auto para = out.find("delta");
    const auto last = out.find("last line");
    ASSERT_NE(last, std::string::npos);
    // Two line breaks in a row make one blank line, so three in a row would mean that a second one
    // was printed.
    EXPECT_EQ(out.substr(para, last - para).find("\n\n\n"), std::string::npos) << out;
}

TEST_F(AuditTest, FullReportHasHeaderRecommendationListAndAuditText)
{
    ControlRow();
    ZEOB_Base session;
    session.Parent(0);
    session.Type(ZE_K_OBJ_TUNE_SESSION);
    session.Name(ZEST_String("NIGHTLY"));
    session.Insert();
    // The session's id is read after Insert(), and the analysis is written under it so that the
    // report finds both.
    WriteAnalysis(session.Id());

    ZEAU_Audit a;
    a.Id(session.Id());
    const std::string file = m_dir + "/analysis.lis";
    a.Report(ZEST_String(file.c_str()));
    const std::string out = ReadFile(file);
    EXPECT_NE(out.find("NIGHTLY"), std::string::npos);
    const auto list = out.find("Summary of recommendations");
    ASSERT_NE(list, std::string::npos) << out;
    // Containers at column 2 * level + 4, their findings' bullets 4 further
    // (columns count from 1).
    EXPECT_NE(out.find("\n   Memory\n\n       - Raise the buffers\n       - Keep the pool\n"), std::string::npos)
        << out;
    // Disk a has level 1, so its text stands at column 2 * 1 + 4 = 6, after five blanks, and the
    // bullet at column 10, after nine.
    EXPECT_NE(out.find("\n     Disk a\n\n         - Move the log\n"), std::string::npos) << out;
    // The explanations belong to the audit text, which has to follow the summary.
    EXPECT_GT(out.find("the hit ratio is low"), list);
}

TEST_F(AuditTest, RecommendationListOfAnEmptySessionIsItsHeadingOnly)
{
    ZEWR_Report_writer w(ZEST_String(""), 0, 80, 0, 0);
    w.WriteBuffer(1);
    w.Open();
    ZEVD_Validate list;
    list.TuneSession(kSession);
    list.WriteRecommendationList(w);
    ZEST_String out;
    w.ReportBuffer(out);
    w.Close();
    // The first line break is the blank line ahead of the heading, the three blanks put the
    // heading at column 4, and the last line break is the closing blank line. No finding means
    // nothing in between.
    EXPECT_EQ(std::string(out.View()), "\n   Summary of recommendations\n\n");
}

TEST_F(AuditTest, DeleteRemovesTheSessionInCommittedBatches)
{
    WriteAnalysis(kSession);
    WriteAnalysis(kOther);
    Sql("INSERT INTO ZE_ANALYSIS VALUES (10)");
    Sql("INSERT INTO ZE_ANALYSIS VALUES (20)");
    const long audit = Rows("ZE_KB_AUDIT WHERE ZE_ID = 10");
    ASSERT_EQ(audit, 4);

    // A cancel after the first batch keeps that batch deleted.
    setenv("analysis_delete", "3", 1);
    ZEAU_Audit a;
    a.Id(kSession);
    // The cancel is requested before the call, yet one batch of three still goes, so the check
    // comes after a batch is committed. Of the four audit rows one is left.
    zeut_set_ctrl_c();
    EXPECT_EQ(Catch([&] { a.Delete(0); }).status, ZEOB_MSG_CANCELLED);
    zeut_clear_ctrl_c();
    EXPECT_EQ(Rows("ZE_KB_AUDIT WHERE ZE_ID = 10"), audit - 3);

    setenv("analysis_delete", "0", 1);  // below 1: batches of 1000
    // The second call picks up what the cancelled one left behind and also clears the session's
    // analysis row and findings.
    a.Delete(0);
    EXPECT_EQ(Rows("ZE_KB_AUDIT WHERE ZE_ID = 10"), 0);
    EXPECT_EQ(Rows("ZE_ANALYSIS WHERE ZE_TUNE = 10"), 0);
    EXPECT_EQ(Rows("ZE_VALIDATE WHERE ZE_ID = 10"), 0);
    EXPECT_EQ(Rows("ZE_KB_AUDIT WHERE ZE_ID = 20"), audit);
    EXPECT_EQ(Rows("ZE_ANALYSIS WHERE ZE_TUNE = 20"), 1);
    // Three containers and three findings of the other session are untouched.
    EXPECT_EQ(Rows("ZE_VALIDATE WHERE ZE_ID = 20"), 6);
}

// ---- Journal ---------------------------------------------------------------

class JournalTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
    }
    // Returns the number under which the entry was stored, which is read from the object after
    // Insert().
    static long Insert(long tune, long id, const std::string& text)
    {
        ZEJM_Journal j;
        j.Tune(tune);
        j.Id(id);
        j.Reason(3);
        j.Data(ZEST_String(text.c_str()));
        j.Insert();
        return j.Journal();
    }
};

TEST_F(JournalTest, TextIsStoredInSegmentsOf1024CharactersAndReadBack)
{
    std::string text;
    for (int i = 0; i < 2500; ++i)
        text += (i % 3 == 0) ? "€" : (i % 3 == 1 ? "a" : "é");  // characters of 1, 2 and 3 bytes
    // One input with the expected length of each stored row, in segment order, and the ZE_SEGMENTS
    // value that each of those rows must carry.
    struct Case {
        std::string text;
        std::vector<long> lengths;
        long segments;
    };
    // The first text has 2500 characters, 1024 + 1024 + 452, although it takes 5001 bytes. Exactly
    // 1024 characters need no second row. An empty text still gets one row, with length 0 and a
    // segment count of 0.
    const Case cases[] = {
        {text, {1024, 1024, 452}, 3},
        {std::string(1024, 'x'), {1024}, 1},
        {"", {0}, 0},
    };
    for (const Case& c : cases) {
        const long id = Insert(1, 2, c.text);
        const std::string entry = " FROM ZE_JOURNAL WHERE ZE_JOURNAL = " + std::to_string(id);
        ASSERT_EQ(Number("SELECT COUNT(*)" + entry), static_cast<long>(c.lengths.size()));
        for (std::size_t s = 0; s < c.lengths.size(); ++s) {
            const std::string seg = entry + " AND ZE_SEGMENT_NUM = " + std::to_string(s + 1);
            // NVL turns a null length into 0, so the empty text passes whether it is stored as
            // null or as an empty string.
            EXPECT_EQ(Number("SELECT NVL(LENGTH(ZE_DATA), 0)" + seg), c.lengths[s]);
            EXPECT_EQ(Number("SELECT ZE_SEGMENTS" + seg), c.segments);
        }
        ZEJM_Journal back;
        // The entry's number is enough for the read; session, object, reason and the joined text
        // all come back from its rows.
        back.Journal(id);
        back.Select();
        EXPECT_EQ(std::string(back.Data().View()), c.text);
        EXPECT_EQ(back.Tune(), 1);
        EXPECT_EQ(back.Id(), 2);
        EXPECT_EQ(back.Reason(), 3);
    }
}

TEST_F(JournalTest, PurgeTakesTheSessionDeleteByObjectOneObject)
{
    Insert(1, 100, "a");
    Insert(1, 101, "b");
    Insert(2, 100, "c");
    ZEJM_Journal j;
    j.Id(100);
    // No session is set on the journal object yet, and the entries for object 100 go in both
    // sessions. What remains is the entry for 101 in session 1.
    j.DeleteByObject();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_JOURNAL"), 1);
    j.Tune(1);
    // The object id is still 100, yet the entry for 101 is removed, so the purge goes by session
    // alone.
    j.Purge();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_JOURNAL"), 0);
    j.Purge();  // nothing left: no error
}

}  // namespace
