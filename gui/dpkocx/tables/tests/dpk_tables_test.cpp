// List tables and control objects: comparisons and sorting, the time text,
// accepted kinds, context menu items and the list pair's moves; the package
// and product tables built from a small repository.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "dpk_ctlobj.h"
#include "dpk_list_pair.h"
#include "dpk_list_table.h"
#include "dpk_properties.h"
#include "om_model_test_env.h"
#include "om_nls.h"

namespace {

// Texts of the controls' resource library as "#<id>", with a few real ones.
void installTexts()
{
    // An id outside the map comes back as its number, so a test can check which text was asked
    // for: the column title 292 appears as "#292".
    setViewTextSource([](long id) -> std::string {
        static const std::map<long, std::string> texts{{152, "New %1"},   {153, "Delete %1"}, {221, "package"},
                                                       {222, "packages"}, {225, "product"},   {226, "products"},
                                                       {61295, "%lu KB"}, {59394, "NT"},      {277, "unknown OS"}};
        const auto it = texts.find(id);
        return it != texts.end() ? it->second : "#" + std::to_string(id);
    });
}

// Builds a two-cell row: cell 0 carries the sequence number as an integer and cell 1 the text. The
// other fields keep their defaults, so cell 0 has no text of its own.
ListRow row(long sequence, std::string text, long type = 3)
{
    ListRow r;
    r.typeCode = type;
    ListCell first;
    first.integer = sequence;
    ListCell second;
    second.text = std::move(text);
    r.cells = {first, second};
    return r;
}

TEST(ListTable, ComparisonsAreThreeWay)
{
    // Each case gives the exact result expected for a against b, from the version comparison and
    // then from the leading-number one. "1.10" against "1.9" gives 1 and 0: the second runs
    // differ, but the leading numbers are both 1.
    struct {
        const char* a;
        const char* b;
        int version;
        int leading;
    } cases[] = {
        {"1.10", "1.9", 1, 0},
        {"1.9", "1.10", -1, 0},
        {"2.0", "2.0.1", 0, 0},
        {"8.0.3", "8.0", 0, 0},
        {"10", "9", 1, 1},
        {"V1", "v1", 0, 0},
        {"a", "1", -1, -1},
        {"1", "a", 1, 1},
        {"", "1", -1, -1},
        {"", "", 0, 0},
        {"1.2", "1.2", 0, 0},
        {"007", "7", 0, 0},
        {"1.2a", "1.2b", -1, 0},
        {"120 KB", "99 KB", 1, 1},
        {"99999999999999999999999", "99999999999999999999998", 1, 1},
    };
    for (const auto& c : cases) {
        // The streamed pair tells which case of the table failed.
        EXPECT_EQ(compareVersionText(c.a, c.b), c.version) << c.a << " vs " << c.b;
        EXPECT_EQ(compareLeadingNumber(c.a, c.b), c.leading) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(compareTimes(0, 0), 0);
    EXPECT_LT(compareTimes(0, 5), 0);  // null first
    EXPECT_GT(compareTimes(5, 0), 0);
    EXPECT_LT(compareTimes(9, 5), 0);  // newest first
    EXPECT_EQ(compareTimes(5, 5), 0);
}

TEST(ListTable, SortIsStableAndTyped)
{
    // Sorted by number, the keys 3, 1, 2, 1 give the texts a, c, B, b; the second sort starts from
    // that order, which is why B then precedes b.
    std::vector<ListRow> rows{row(3, "b"), row(1, "a"), row(2, "B"), row(1, "c")};
    sortRows(rows, 0, kColumnInteger);
    EXPECT_EQ(rows[0].cells[1].text, "a");  // equal keys keep their order
    EXPECT_EQ(rows[1].cells[1].text, "c");
    EXPECT_EQ(rows[3].sequenceNumber(), 3);
    sortRows(rows, 1, kColumnText);  // case ignored: b and B keep their order
    EXPECT_EQ(rows[0].cells[1].text, "a");
    EXPECT_EQ(rows[1].cells[1].text, "B");
    EXPECT_EQ(rows[2].cells[1].text, "b");
    // As versions the order is 1.2, 1.9, 1.10, so the sequence numbers run 3, 2, 1. A plain text
    // comparison would put 1.10 first.
    std::vector<ListRow> versions{row(1, "1.10"), row(2, "1.9"), row(3, "1.2")};
    sortRows(versions, 1, kColumnVersion);
    EXPECT_EQ(versions[0].sequenceNumber(), 3);
    EXPECT_EQ(versions[2].sequenceNumber(), 1);
    ListRow shortRow;  // no cell at the column: first
    versions.push_back(shortRow);
    sortRows(versions, 1, kColumnVersion);
    EXPECT_TRUE(versions[0].cells.empty());
}

TEST(ListTable, CellTextsAndTheTimeMarker)
{
    setenv("TZ", "UTC", 1);
    // localtime_r need not look at TZ again by itself; tzset makes the new zone take effect before
    // any time is formatted.
    tzset();
    ListRow r;
    r.cells.resize(3);
    r.cells[0].integer = -42;
    // 1.5 is exact in binary, so the six decimals of %f hold no rounding noise.
    r.cells[1].real = 1.5F;
    r.cells[2].time = 0;
    EXPECT_EQ(cellText(r, 0, kColumnInteger), "-42");
    EXPECT_EQ(cellText(r, 1, kColumnReal), "1.500000");
    EXPECT_EQ(cellText(r, 2, kColumnTime), "");  // the null time shows empty
    EXPECT_EQ(cellText(r, 7, kColumnText), "");
    const std::time_t afternoon = 1700000000;  // 2023-11-14 22:13:20 UTC
    // In the default "C" locale %X is a 24-hour clock, and the marker is still written after it,
    // hence 22:13:20 with PM.
    EXPECT_EQ(formatDateTime(afternoon, false), "11/14/23 22:13:20 PM");
    EXPECT_EQ(formatDateTime(afternoon, true), "11/14/23 PM 22:13:20");
    // Sixteen hours earlier is 06:13:20 on the same day, which turns the marker to AM.
    EXPECT_EQ(formatDateTime(afternoon - 16 * 3600, false), "11/14/23 06:13:20 AM");
}

TEST(Kinds, MasksAcceptTheirCodes)
{
    // Returns the type codes that a control object with the given mask accepts, offering each code
    // of the table in a list of its own.
    auto accepted = [](long mask) {
        std::vector<long> codes;
        // The two overrides are stubs that make the class usable here; the inherited constructor
        // takes the mask, so the mask is all that varies between probes.
        struct Probe : ProductCtlObj {
            using ProductCtlObj::ProductCtlObj;
            long viewCode() const override { return 0; }
            std::unique_ptr<ListTable> buildTable(std::span<const long>) override { return nullptr; }
        } probe(mask);
        for (long code = 0; code < static_cast<long>(kKindCount); ++code)
            if (probe.canAccept({{code, 1, 0}}))
                codes.push_back(code);
        return codes;
    };
    EXPECT_EQ(accepted(1132), (std::vector<long>{3, 4, 7, 8, 9, 10, 11, 12, 22}));
    // 1036 is 1132 without the bits 32 and 64, and the codes 7 to 12 drop out with them.
    EXPECT_EQ(accepted(1036), (std::vector<long>{3, 4, 22}));
    EXPECT_EQ(accepted(512), (std::vector<long>{18, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67}));
    ChosenProductsCtlObj chosen;
    EXPECT_FALSE(chosen.canAccept({{10, 1, 0}, {11, 2, 0}, {12, 3, 0}}));
    // One acceptable object is enough: code 10 is refused in the list above, yet passes here
    // beside a 3. An empty list is refused.
    EXPECT_TRUE(chosen.canAccept({{10, 1, 0}, {3, 2, 0}}));
    EXPECT_FALSE(chosen.canAccept({}));
    EXPECT_FALSE(chosen.canAccept({{-1, 1, 0}, {72, 1, 0}}));  // outside the table
    // Codes of one family share a result: 32 belongs to 6 and 68 to 18, while 3 stands for itself.
    EXPECT_EQ(typeCodeFamily(32), 6);
    EXPECT_EQ(typeCodeFamily(68), 18);
    EXPECT_EQ(typeCodeFamily(3), 3);
    // 4294967295 is the largest unsigned 32-bit value and must not turn negative; the doubled
    // percent sign comes out as one.
    EXPECT_EQ(formatNumber("%lu KB (100%%)", 4294967295UL), "4294967295 KB (100%)");
    // Just the first number placeholder is filled. The %s and the second %d stay as text, so no
    // argument is read for them.
    EXPECT_EQ(formatNumber("%s %d %d", 7), "%s 7 %d");
}

class MenuOwner : public ChosenProductsCtlObj {
public:
    // Returned by listFlags, so one owner can be taken through the flag cases by assigning this
    // field.
    long flags = 0;
    long listFlags() const override { return flags; }
    // Adds one recognisable entry, which shows whether the owner was asked and whether its items
    // stand alone.
    void extendMenu(std::vector<MenuEntry>& menu, const ObjDataList&) const override { menu.push_back({1, "own"}); }
};

TEST(Kinds, ContextMenuItems)
{
    installTexts();
    MenuOwner owner;
    const ObjDataList one{{3, 1, 0}};
    const ObjDataList two{{3, 1, 0}, {3, 2, 0}};
    // With these flags the menu holds New, Delete and the owner's own entry, three items in all.
    owner.flags = 0x03;
    auto items = contextMenuItems(&owner, two);
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0].command, 32798);
    EXPECT_EQ(items[0].text, "New product");  // always the singular
    EXPECT_EQ(items[1].command, 32799);
    EXPECT_EQ(items[1].text, "Delete products");
    // The noun follows the number of selected objects: one gives "product", two gave "products".
    EXPECT_EQ(contextMenuItems(&owner, one)[1].text, "Delete product");
    // Without a selection or without an owner there is no menu, whatever the flags say.
    EXPECT_TRUE(contextMenuItems(&owner, {}).empty());
    EXPECT_TRUE(contextMenuItems(nullptr, one).empty());
    owner.flags = 0x07;  // no menu
    EXPECT_TRUE(contextMenuItems(&owner, one).empty());
    owner.flags = 0x23;  // the owner's items only
    items = contextMenuItems(&owner, one);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].text, "own");
}

// A list window's rows and selection in memory.
class VectorList : public RowList {
public:
    std::vector<ListRow> rows;
    // Runs parallel to rows: entry i is the selection mark of row i. Whatever adds, deletes or
    // reorders rows must do the same here.
    std::vector<bool> selected;
    void add(ListRow r)
    {
        rows.push_back(std::move(r));
        selected.push_back(false);
    }
    std::size_t count() const override { return rows.size(); }
    const ListRow& rowAt(std::size_t i) const override { return rows.at(i); }
    bool isSelected(std::size_t i) const override { return selected.at(i); }
    void select(long i, bool on) override
    {
        // A negative index means all rows, as in select(-1, false), which clears the selection.
        if (i < 0)
            selected.assign(rows.size(), on);
        else
            selected.at(static_cast<std::size_t>(i)) = on;
    }
    std::size_t insertRow(const ListRow& r, bool unique) override
    {
        // With unique set, a row whose sequence number is already present is not added again and
        // the index of the existing row is returned. Without it the loop does not run and the row
        // is appended.
        for (std::size_t i = 0; unique && i < rows.size(); ++i)
            if (rows[i].sequenceNumber() == r.sequenceNumber())
                return i;
        add(r);
        return rows.size() - 1;
    }
    void deleteRow(std::size_t i) override
    {
        // Later rows move down by one index, so indexes above i that were taken before this call
        // no longer fit.
        rows.erase(rows.begin() + static_cast<long>(i));
        selected.erase(selected.begin() + static_cast<long>(i));
    }
    void sortBy(std::size_t column) override
    {
        // Each row is sorted together with its mark, so the selection follows the row to its new
        // place.
        std::vector<std::pair<ListRow, bool>> both;
        for (std::size_t i = 0; i < rows.size(); ++i)
            both.emplace_back(rows[i], selected[i]);
        std::stable_sort(both.begin(), both.end(), [&](const auto& a, const auto& b) {
            // The comparison is by text whatever the column. For rows made by row(), column 0 has
            // empty texts, so sorting by it leaves the order as it was.
            return compareRows(a.first, b.first, column, kColumnText) < 0;
        });
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i] = both[i].first;
            selected[i] = both[i].second;
        }
    }
    // Writes the list as one string with a star after each selected row, as in "a* b ", so a
    // single comparison checks rows, order and selection.
    std::string names() const
    {
        std::string out;
        for (std::size_t i = 0; i < rows.size(); ++i)
            out += rows[i].cells[1].text + (selected[i] ? "*" : "") + " ";
        return out;
    }
};

// Sets up a pair of lists: a, b and c on the left, with c on the right as well. Row b has type
// code 31 so that matching by family can be tried. The callbacks record the button states and the
// commands sent.
class Pair : public ::testing::Test {
protected:
    void SetUp() override
    {
        left.add(row(1, "a"));
        left.add(row(2, "b", 31));
        left.add(row(3, "c"));
        right.add(row(3, "c"));
        PairParts parts;
        parts.left = &left;
        parts.right = &right;
        parts.add = [this](bool on) { add = on; };
        parts.remove = [this](bool on) { remove = on; };
        parts.addCommand = 10;
        parts.removeCommand = 11;
        parts.sendCommand = [this](long command) { commands.push_back(command); };
        pair.init(std::move(parts));
    }
    // The pair is given pointers to both lists; declared before it, they are destroyed after it.
    VectorList left;
    VectorList right;
    CAddDelPair pair;
    // Both flags start true, so finding them false after SetUp proves that init itself set the
    // buttons.
    bool add = true;
    bool remove = true;
    std::vector<long> commands;
};

TEST_F(Pair, MovesSelectedRowsAndSetsTheButtons)
{
    EXPECT_FALSE(add);
    EXPECT_FALSE(remove);
    left.select(0, true);
    left.select(2, true);  // "c" is already on the right: one row stays there
    // Selecting a row in VectorList tells nobody, so the pair has to be told before the Add button
    // can follow.
    pair.selectionChanged(left);
    EXPECT_TRUE(add);
    pair.addSelected();
    EXPECT_EQ(left.names(), "b ");
    // Row a arrives sorted before c, and both are selected although c was there already. On the
    // left a and c are gone.
    EXPECT_EQ(right.names(), "a* c* ");
    EXPECT_FALSE(add);
    EXPECT_TRUE(remove);
    // Clears the selection left by the move, so that c alone goes back.
    right.select(-1, false);
    right.select(1, true);
    pair.removeSelected();
    // The moved row is inserted in text order and is the selected one, which turns Remove off and
    // Add on.
    EXPECT_EQ(left.names(), "b c* ");
    EXPECT_EQ(right.names(), "a ");
    EXPECT_FALSE(remove);
    EXPECT_TRUE(add);
}

TEST_F(Pair, DoubleClickAndMatching)
{
    pair.doubleClicked(left);  // nothing selected: nothing sent
    left.select(0, true);
    pair.doubleClicked(left);
    right.select(0, true);
    pair.doubleClicked(right);
    // The command depends on the list that was double-clicked: 10 from the left, 11 from the
    // right. The first double-click left no entry.
    EXPECT_EQ(commands, (std::vector<long>{10, 11}));
    PairedChosenProductsCtlObj chosen;
    EXPECT_FALSE(chosen.deleteObjects({}));  // no pair yet: nothing
    EXPECT_FALSE(chosen.accept({{32, 2, 0}}, -1));
    chosen.attachPair(&pair);
    EXPECT_FALSE(chosen.accept({{3, 9, 0}}, -1));  // matches nothing
    // A failed match changes nothing: row a keeps the selection made earlier.
    EXPECT_EQ(left.names(), "a* b c ");
    EXPECT_TRUE(chosen.accept({{32, 2, 0}}, -1));  // 32 and 31 are one family
    EXPECT_EQ(left.names(), "a* c ");
    // Row b alone was moved, though a was selected on the left. On the right it takes over the
    // selection from c.
    EXPECT_EQ(right.names(), "b* c ");
    // The object list is empty, yet b returns: with a pair attached, the row selected on the right
    // is what gets moved.
    EXPECT_TRUE(chosen.deleteObjects({}));
    EXPECT_EQ(left.names(), "a b* c ");
    EXPECT_EQ(right.names(), "c ");
}

// ------------------------------------------------------------ repository

class Tables : public ModelTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the statements below need the repository it
        // prepares.
        ModelTest::SetUp();
        installTexts();
        Begin("", {"h1", "h2", "h3"});
        Raw("update KTHost_s set Host_isDistributionHost_ = 1 where Host_hostName_ = 'h1'");
        Raw("update KTHost_s set Host_isDistributionHost_ = 0 where Host_hostName_ <> 'h1'");
        Commit();  // the hosts read again with it
        // The link rows below refer to hosts by sequence number, so the numbers are looked up by
        // name instead of being assumed.
        for (const char* name : {"h1", "h2", "h3"})
            hosts.push_back(Host(name).objectID().sequenceID_);
        // Held: packages 2 (state 1) and 3 by h1, a distribution host;
        // package 5 by h2, which is none.
        for (const auto& [host, package] : {std::pair{hosts[0], 2}, std::pair{hosts[0], 3}, std::pair{hosts[1], 5}})
            Raw("insert into KTMOwnerLinks values (" + std::to_string(host) + ", 11, " + std::to_string(package) +
                ", 14, 34)");
        // Packages 1..4 in states 0..3; package 3 (state 2) linked to h1,
        // package 5 (state 2) linked to no host.
        for (int p = 1; p <= 5; ++p)
            Raw("insert into KTPackage_s values (" + std::to_string(p) + ", 14, 'pkg" + std::to_string(p) +
                "', 1, null, " + std::to_string(p == 5 ? 2 : p - 1) + ")");
        // Package 3 is the one package given a link of this kind, so package 5 can serve as the
        // case without a linked host.
        Raw("insert into KTBreakableLinks values (3, 14, " + std::to_string(hosts[0]) + ", 11, 38)");
        // Products 1..4; installations 1 (h1: products 1, 2), 2 (h2: 2, 3),
        // 3 (h3: 4); package 3 holds products 1 and 4.
        for (int p = 1; p <= 4; ++p)
            Raw("insert into KTProduct_s values (" + std::to_string(p) + ", 18, 'P" + std::to_string(p) + "', 'L" +
                std::to_string(p) + "', '1." + std::to_string(p) + "', " + std::to_string(p == 4 ? 9 : 1) + ", " +
                std::to_string(p * 100) + ")");
        // The first number of each entry is the installation and the third the product. Product 2
        // is in installations 1 and 2, which lets a test see whether it is listed twice.
        const int installs[][3] = {{1, 0, 1}, {1, 0, 2}, {2, 1, 2}, {2, 1, 3}, {3, 2, 4}};
        for (int i = 1; i <= 3; ++i)
            Raw("insert into KTInstallation_s values (" + std::to_string(i) + ", 12, '/c', 'us', 1, '4', 0)");
        // Installation i belongs to the host at index i - 1, so h1, h2 and h3 get one each.
        for (int i = 1; i <= 3; ++i)
            Raw("insert into KTOwnerLinks values (" + std::to_string(hosts[static_cast<std::size_t>(i - 1)]) +
                ", 11, " + std::to_string(i) + ", 12, 19)");
        for (const auto& link : installs)
            Raw("insert into KTMOwnerLinks values (" + std::to_string(link[0]) + ", 12, " + std::to_string(link[2]) +
                ", 18, 18)");
        Raw("insert into KTMOwnerLinks values (3, 14, 1, 18, 15)");
        Raw("insert into KTMOwnerLinks values (3, 14, 4, 18, 15)");
    }
    // Joins one column of a table into a string, with a comma after each row. Column 0 stands for
    // the sequence numbers, the others for the cell texts. An empty cell still leaves its comma:
    // "h1,," is h1 followed by an empty text.
    static std::string Rows(const ListTable& table, std::size_t column = 0)
    {
        std::string out;
        for (const ListRow& r : table.rows)
            out += (column == 0 ? std::to_string(r.sequenceNumber()) : r.cells.at(column).text) + ",";
        return out;
    }
    // Sequence numbers of h1, h2 and h3, in that order.
    std::vector<long> hosts;
};

TEST_F(Tables, PackagesOfStateTwoWithTheirLinkedHost)
{
    PackageCtlObj packages;
    const long context[] = {kContextEnd};
    auto table = packages.buildTable(context);
    ASSERT_EQ(table->columns.size(), 6U);
    EXPECT_EQ(table->columns[3].title, "#292");
    EXPECT_EQ(table->columns[5].type, kColumnTime);
    // By default the table takes packages in state 2, which are 3 and 5.
    EXPECT_EQ(Rows(*table), "3,5,");
    EXPECT_EQ(Rows(*table, 3), "h1,,");  // no linked host: an empty cell
    EXPECT_EQ(Rows(*table, 2), "NT,NT,");
    EXPECT_EQ(table->rows[0].typeCode, 10);
    EXPECT_EQ(table->rows[0].cells[4].integer, 2);  // two products
    EXPECT_EQ(table->rows[0].cells[5].time, 0);  // no creation date: null
    // Held by a distribution host: package 3 (h1), not package 5 (h2).
    packages.distributionHeld = true;
    EXPECT_EQ(Rows(*packages.buildTable(context)), "3,");
    // Lifts the state filter while the one for distribution hosts stays, so package 2 in state 1
    // joins package 3.
    packages.allStates = true;
    EXPECT_EQ(Rows(*packages.buildTable(context)), "2,3,");
    packages.distributionHeld = false;
    packages.showHostColumn = false;
    table = packages.buildTable(context);
    // Without the host column five columns remain, and with both filters off all five packages are
    // listed.
    EXPECT_EQ(table->columns.size(), 5U);
    EXPECT_EQ(Rows(*table), "1,2,3,4,5,");
    // Packages 1 and 4, in states 0 and 3, share type code 12, while package 3 in state 2 had 10
    // above.
    EXPECT_EQ(table->rows[0].typeCode, 12);
    EXPECT_EQ(table->rows[3].typeCode, 12);
    try {
        packages.buildRow(99);
        // Reached if no exception came; without it a missing error would pass unnoticed.
        ADD_FAILURE() << "no error for a missing package";
    } catch (const OMMessage& m) {
        EXPECT_EQ(m.id(), 87);
    }
}

TEST_F(Tables, HostProductsByContext)
{
    HostProductsCtlObj products;
    const long h1 = hosts[0];
    const long h2 = hosts[1];
    // The first number of a context says how to read the rest. 0 lists all products;
    // kContextMoreHosts joins those of the hosts that follow, so h1 with 1, 2 and h2 with 2, 3
    // give 1, 2, 3 without a repeat.
    struct {
        std::vector<long> context;
        const char* rows;
    } cases[] = {
        {{0}, "1,2,3,4,"},
        {{kContextMoreHosts, h1, h2, kContextEnd}, "1,2,3,"},
        {{-1, h1, h2, kContextEnd}, "1,2,"},
        {{kContextMoreHosts, kContextEnd}, ""},
        {{kContextMoreHosts, h2, kContextEnd, h1}, "2,3,"},
        {{-1}, ""},
    };
    // With -1 the first host alone counts, so h2 adds nothing. The end marker stops the reading:
    // h1 placed after it is ignored. A context that names no host gives an empty table that still
    // has its five columns.
    for (const auto& c : cases) {
        auto table = products.buildTable(c.context);
        EXPECT_EQ(Rows(*table), c.rows) << c.context.size();
        EXPECT_EQ(table->columns.size(), 5U);
    }
    const long all[] = {0};
    auto table = products.buildTable(all);
    // Product 4 was stored with OS number 9 instead of 1, and its name comes out as the fallback
    // text.
    EXPECT_EQ(table->rows[3].cells[2].text, "unknown OS");
    EXPECT_EQ(table->rows[3].cells[3].text, "400 KB");
    EXPECT_EQ(table->rows[3].cells[4].text, "1.4");
    EXPECT_EQ(table->rows[3].typeCode, 3);
}

TEST_F(Tables, PackageProductsAndChosen)
{
    PackageProductsCtlObj products;
    // There is no end marker here: the length of the array ends the context as well.
    const long three[] = {3};
    EXPECT_EQ(Rows(*products.buildTable(three)), "1,4,");
    const long none[] = {kContextEnd};
    EXPECT_EQ(Rows(*products.buildTable(none)), "");
    ChosenProductsCtlObj chosen;
    // The chosen list starts without rows but already has its five columns.
    EXPECT_EQ(chosen.buildTable(none)->columns.size(), 5U);
    EXPECT_EQ(chosen.listFlags(), 1);
}

TEST_F(Tables, WhatTheDialogsShowOfAPackageOrAProduct)
{
    // Serves both reads below; each result holds a table of its own, so the first stays usable
    // after the second.
    PackageProductsCtlObj products;
    const PackageProperties linked = readPackageProperties(3, products);
    EXPECT_EQ(linked.name, "pkg3");
    EXPECT_EQ(linked.host, "h1");
    EXPECT_EQ(linked.os, "NT");
    EXPECT_EQ(linked.created, "");  // no creation date
    // Title text 28466 is not among the installed texts and shows as its number.
    EXPECT_EQ(linked.title, "#28466 - pkg3");
    ASSERT_NE(linked.products, nullptr);
    EXPECT_EQ(Rows(*linked.products), "1,4,");
    const PackageProperties unlinked = readPackageProperties(5, products);
    // The model reports the missing link as message 87, which the reader turns into an empty name.
    EXPECT_EQ(unlinked.host, "");
    EXPECT_EQ(Rows(*unlinked.products), "");

    const ProductProperties product = readProductProperties(4);
    EXPECT_EQ(product.label, "L4");
    EXPECT_EQ(product.os, "unknown OS");
    EXPECT_EQ(product.version, "1.4");
    EXPECT_EQ(product.size, "400 KB");
    EXPECT_EQ(product.title, "#146 - P4");

    // The distribute dialog's hosts: the linked one and those holding it.
    EXPECT_EQ(packageName(2), "pkg2");
    EXPECT_EQ(linkedHostName(3), "h1");
    EXPECT_EQ(linkedHostName(5), "");
    EXPECT_EQ(owningHostNames(3), std::vector<std::string>{"h1"});
    // Package 5 is held by h2 without being linked to it: holding and linking are separate
    // relations, read by separate functions.
    EXPECT_EQ(owningHostNames(5), std::vector<std::string>{"h2"});
    EXPECT_TRUE(owningHostNames(1).empty());

    // The note dialogs' text: the description of the operation with that
    // built-in id (built-in 2, the refresh, is described by text 115).
    EXPECT_EQ(operationDescription(2), nlsString(115));
    // Guards against a description that is the same for each id.
    EXPECT_NE(operationDescription(2), operationDescription(11));

    // An object that is gone: the model's message, for the dialog to show.
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [&] { readPackageProperties(99, products); }, [] { readProductProperties(99); },
             [] { linkedHostName(99); }, [] { operationDescription(99); }}) {
        // The try block is inside the loop, so each reader is checked by itself and one that
        // throws does not end the test. linkedHostName must throw too, although it swallows the
        // same id for a package without a linked host.
        try {
            read();
            ADD_FAILURE() << "no error for a missing object";
        } catch (const OMMessage& m) {
            EXPECT_EQ(m.id(), 87);
        }
    }
}

}  // namespace
