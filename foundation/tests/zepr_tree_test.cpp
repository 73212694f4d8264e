// Syntax trees: pool and heap nodes, copies, searches and leaf values.
#include "zepr_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"

namespace {

using Ops = ZEPR_TreeOps;

// Fixture that brackets each test with a count of free pool slots, so a test must release every
// pool node it builds. The helpers pass a null out pointer and take the node from the return
// value. A tree put together by Node is released through its root alone, so a child handed to it
// must not be released separately.
class TreeTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so a leak left by an earlier test does
    // not blur the slot counts of this one.
    void SetUp() override { ASSERT_EQ(Ops::Pool_free(), Ops::kPoolSlots) << "a tree leaked"; }
    void TearDown() override
    {
        // Tests of refused calls leave their messages pending, while others expect a count of
        // exactly 1, so the list is emptied between tests.
        ZEMM_Message::Purge();
        EXPECT_EQ(Ops::Pool_free(), Ops::kPoolSlots);
    }

    static zepr_tree* IntLeaf(int32_t v)
    {
        zepr_tree* leaf = Ops::Build_leaf(nullptr, ZEPR_LEAF_INT);
        leaf->int_value = v;
        return leaf;
    }
    static zepr_tree* FloatLeaf(double v)
    {
        zepr_tree* leaf = Ops::Build_leaf(nullptr, ZEPR_LEAF_FLOAT);
        leaf->float_value = v;
        return leaf;
    }
    // The leaf arrives with an empty string object of its own, so the text is assigned into that
    // object and the pointer stays as built.
    static zepr_tree* StringLeaf(const char* text)
    {
        zepr_tree* leaf = Ops::Build_leaf(nullptr, ZEPR_LEAF_STRING);
        *leaf->string_value = text;
        return leaf;
    }
    static zepr_tree* Node(int32_t opcode, std::vector<zepr_tree*> children)
    {
        zepr_tree* node = nullptr;
        Ops::Build_node(&node, static_cast<unsigned>(children.size()));
        node->opcode = opcode;
        node->line = 7;
        node->source_hash = 0xABCD;
        for (unsigned i = 0; i < children.size(); ++i)
            node->Child(i) = children[i];
        return node;
    }
};

TEST_F(TreeTest, NewNodesAreClearedAndSmallOnesComeFromThePool)
{
    zepr_tree* node = nullptr;
    Ops::Build_node(&node, 5);
    EXPECT_TRUE(Ops::Is_pool_node(node));
    EXPECT_EQ(node->count, 5);
    EXPECT_EQ(node->opcode, 0);
    EXPECT_EQ(node->line, 0u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(node->Child(i), nullptr);
    EXPECT_EQ(Ops::Pool_free(), Ops::kPoolSlots - 1);

    // Five children is the widest node expected from the pool. The sixth sends the node to the
    // heap, so the free count stays where the first node left it.
    zepr_tree* wide = Ops::Build_node(nullptr, 6);
    EXPECT_FALSE(Ops::Is_pool_node(wide));
    EXPECT_EQ(Ops::Pool_free(), Ops::kPoolSlots - 1);

    zepr_tree* text = Ops::Build_leaf(nullptr, ZEPR_LEAF_STRING);
    ASSERT_NE(text->string_value, nullptr);
    EXPECT_EQ(text->string_value->IsEmpty(), 1);

    for (unsigned i = 0; i < 5; ++i)
        node->Child(i) = IntLeaf(static_cast<int32_t>(i));
    node->opcode = 10;
    for (unsigned i = 0; i < 6; ++i)
        wide->Child(i) = i == 0 ? text : FloatLeaf(i);
    wide->opcode = 11;
    // One release at the root must reach pool and heap nodes alike: the heap node holds pool
    // leaves, and TearDown counts their slots.
    Ops::Release_tree(Node(12, {node, wide}));
    Ops::Release_tree(nullptr);
}

TEST_F(TreeTest, AnExhaustedPoolFallsBackToTheHeapAndFreedSlotsAreReused)
{
    std::vector<zepr_tree*> leaves;
    // Three leaves more than the pool has slots: indexes below kPoolSlots must lie in the pool,
    // and the one at kPoolSlots is the first from the heap.
    for (int i = 0; i < Ops::kPoolSlots + 3; ++i)
        leaves.push_back(IntLeaf(i));
    EXPECT_EQ(Ops::Pool_free(), 0);
    for (int i = 0; i < Ops::kPoolSlots; ++i)
        ASSERT_TRUE(Ops::Is_pool_node(leaves[i]));
    EXPECT_FALSE(Ops::Is_pool_node(leaves[Ops::kPoolSlots]));

    // The lowest freed slot is taken first.
    zepr_tree* slot_40 = leaves[40];
    zepr_tree* slot_300 = leaves[300];
    // Slot 300 is freed before 40, so handing slots out in the order they were freed would return
    // 300 first.
    Ops::Release_tree(slot_300);
    Ops::Release_tree(slot_40);
    EXPECT_EQ(Ops::Pool_free(), 2);
    // The new leaves take the places of the released ones in the vector, so the closing loop
    // releases each leaf exactly once.
    leaves[40] = IntLeaf(-1);
    leaves[300] = IntLeaf(-2);
    EXPECT_EQ(leaves[40], slot_40);
    EXPECT_EQ(leaves[300], slot_300);

    for (zepr_tree* leaf : leaves)
        Ops::Release_tree(leaf);
}

TEST_F(TreeTest, CopiesAreIndependentHeapTrees)
{
    zepr_tree* original = Node(1, {StringLeaf("name"), Node(2, {IntLeaf(-7), FloatLeaf(2.5)})});
    const int free_before = Ops::Pool_free();
    // A non-null junk value shows that Copy_tree overwrites the pointer without using what it
    // held; the null source below must likewise store null.
    zepr_tree* copy = reinterpret_cast<zepr_tree*>(1);
    Ops::Copy_tree(&copy, original);
    // Five nodes were copied with no slot taken, although the pool has room: copies go to the heap
    // whatever their size.
    EXPECT_EQ(Ops::Pool_free(), free_before);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Ops::Is_pool_node(copy));
    EXPECT_EQ(copy->opcode, 1);
    EXPECT_EQ(copy->line, 7u);
    EXPECT_EQ(copy->source_hash, 0xABCDu);
    ASSERT_EQ(copy->count, 2);
    zepr_tree* text = copy->Child(0);
    EXPECT_FALSE(Ops::Is_pool_node(text));
    EXPECT_NE(text->string_value, original->Child(0)->string_value);
    EXPECT_STREQ(text->string_value->Text(), "name");
    EXPECT_EQ(copy->Child(1)->Child(0)->int_value, -7);
    EXPECT_DOUBLE_EQ(copy->Child(1)->Child(1)->float_value, 2.5);

    // The original goes first, so the text read next must belong to the copy.
    Ops::Release_tree(original);
    EXPECT_STREQ(text->string_value->Text(), "name");
    Ops::Release_tree(copy);
    EXPECT_EQ(Ops::Pool_free(), Ops::kPoolSlots);

    zepr_tree* none = reinterpret_cast<zepr_tree*>(1);
    Ops::Copy_tree(&none, nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST_F(TreeTest, UserWordsStartAtZeroAndAreNotCopied)
{
    zepr_tree* original = Node(1, {IntLeaf(3)});
    original->tag = 5;
    original->expression = 6;
    original->reference = 4000000000u;
    // The leaf is marked as well, so the check covers nodes below the root.
    original->Child(0)->reference = 7;
    zepr_tree* copy = nullptr;
    Ops::Copy_tree(&copy, original);
    for (const zepr_tree* node : {copy, copy->Child(0)}) {
        EXPECT_EQ(node->tag, 0);
        EXPECT_EQ(node->expression, 0);
        EXPECT_EQ(node->reference, 0u);
    }
    Ops::Release_tree(original);
    Ops::Release_tree(copy);
}

TEST_F(TreeTest, FindOpcodeSearchesPreOrderFromTheRoot)
{
    zepr_tree* first_two = Node(2, {IntLeaf(1)});
    zepr_tree* deep_two = Node(2, {IntLeaf(3)});
    zepr_tree* first_leaf = first_two->Child(0);
    zepr_tree* root = Node(1, {first_two, Node(3, {deep_two})});
    EXPECT_EQ(Ops::Find_opcode(root, 1), root);
    EXPECT_EQ(Ops::Find_opcode(root, 2), first_two);
    // The search is confined to the subtree it is given: from the second child it meets deep_two,
    // although first_two comes earlier in the whole tree.
    EXPECT_EQ(Ops::Find_opcode(root->Child(1), 2), deep_two);
    // The helpers leave a leaf's opcode at 0, so a search for 0 yields the first leaf in
    // pre-order.
    EXPECT_EQ(Ops::Find_opcode(root, 0), first_leaf);
    EXPECT_EQ(Ops::Find_opcode(root, 99), nullptr);
    EXPECT_EQ(Ops::Find_opcode(nullptr, 1), nullptr);
    Ops::Release_tree(root);
}

TEST_F(TreeTest, TreesOfAnyDepthAreCopiedSearchedAndReleasedWithoutRecursion)
{
    // A chain of 100,000 binary nodes (a long run of ORs nests this way) and
    // a copy of it: recursion of that depth overflows the stack, most
    // surely in the sanitizer build.
    constexpr int kDepth = 100000;
    zepr_tree* chain = StringLeaf("first");
    for (int i = 1; i <= kDepth; ++i) {
        zepr_tree* node = Ops::Build_node(nullptr, 2);
        node->opcode = 133;
        node->line = static_cast<uint32_t>(i);
        node->Child(0) = chain;
        node->Child(1) = IntLeaf(i);
        chain = node;
    }
    zepr_tree* copy = nullptr;
    Ops::Copy_tree(&copy, chain);
    ASSERT_NE(copy, nullptr);
    Ops::Release_tree(chain);

    // The copy has the original's shape, lines and leaves.
    const zepr_tree* at = copy;
    // The walk starts at the root, the node built last, so the expected line and leaf value count
    // down from kDepth to 1.
    for (int i = kDepth; i >= 1; --i) {
        ASSERT_EQ(at->opcode, 133);
        ASSERT_EQ(at->count, 2);
        ASSERT_EQ(at->line, static_cast<uint32_t>(i));
        ASSERT_EQ(at->Child(1)->int_value, i);
        at = at->Child(0);
    }
    ASSERT_TRUE(at->IsLeaf());
    EXPECT_STREQ(at->string_value->Text(), "first");
    // Pre-order follows child 0 down to the bottom before any integer leaf, so the string leaf is
    // the first with opcode 0. The search for 7 must visit all 200,001 nodes before it gives up.
    EXPECT_EQ(Ops::Find_opcode(copy, 0), at);
    EXPECT_EQ(Ops::Find_opcode(copy, 7), nullptr);
    Ops::Release_tree(copy);
}

TEST_F(TreeTest, ANodeOfMoreChildrenThanItsCountHoldsIsRefused)
{
    zepr_tree* node = reinterpret_cast<zepr_tree*>(1);
    try {
        Ops::Build_node(&node, Ops::kMaxChildren + 1);
        FAIL() << "built a node of 65536 children";
    } catch (const ZEEX_Error& e) {
        EXPECT_EQ(e.Status(), 7196);
    }
    // A refused build leaves the caller's pointer untouched.
    EXPECT_EQ(node, reinterpret_cast<zepr_tree*>(1));
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7196);
    EXPECT_STREQ(ZEMM_Message::Pending(0)->Arg(0).Text(), "65536");

    // The limit itself is allowed: 65535 children must be stored in the count unchanged.
    zepr_tree* widest = Ops::Build_node(nullptr, Ops::kMaxChildren);
    EXPECT_EQ(widest->count, 65535);
    widest->opcode = 1;
    for (unsigned i = 0; i < Ops::kMaxChildren; ++i)
        widest->Child(i) = IntLeaf(static_cast<int32_t>(i));
    Ops::Release_tree(widest);
}

TEST_F(TreeTest, LeafValuesReadAsTextIntegerAndFloat)
{
    struct Case {
        zepr_tree* leaf;
        const char* text;
        int32_t integer;
        double floating;
    };
    // An interior node has no value to read: it gives empty text and zeros and raises nothing.
    zepr_tree* interior = Node(5, {IntLeaf(1)});
    // Floats print with two decimals, and integers are cut toward zero: -2.5 gives -2, not -3.
    // Trailing blanks stay in the text but do not spoil the number, an empty string reads as 0,
    // and 1e20 is held at the largest int32_t.
    const Case cases[] = {
        {FloatLeaf(2.5), "2.50", 2, 2.5},
        {FloatLeaf(-2.5), "-2.50", -2, -2.5},
        {IntLeaf(-7), "-7", -7, -7.0},
        {StringLeaf("12.9"), "12.9", 12, 12.9},
        {StringLeaf("-3.7  "), "-3.7  ", -3, -3.7},
        {StringLeaf(""), "", 0, 0.0},
        {FloatLeaf(1e20), "100000000000000000000.00", std::numeric_limits<int32_t>::max(), 1e20},
        {interior, "", 0, 0.0},
    };
    for (const auto& c : cases) {
        // Starting values that no case expects, so a result of "" or 0 must really have been
        // written.
        ZEST_String text("old");
        int32_t integer = 99;
        double floating = 99.0;
        Ops::Get_leaf(c.leaf, text);
        Ops::Get_leaf(c.leaf, &integer);
        Ops::Get_leaf(c.leaf, &floating);
        EXPECT_STREQ(text.Text(), c.text);
        EXPECT_EQ(integer, c.integer) << c.text;
        EXPECT_DOUBLE_EQ(floating, c.floating) << c.text;
        Ops::Release_tree(c.leaf);
    }
}

// Leading digits are not enough: "12abc" is refused whole instead of being read as 12, for integer
// and float alike.
TEST_F(TreeTest, AStringLeafThatIsNoNumberRaises7037)
{
    zepr_tree* leaf = StringLeaf("12abc");
    int32_t integer = 0;
    double floating = 0;
    try {
        Ops::Get_leaf(leaf, &integer);
        FAIL() << "no exception";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), 7037);
    }
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7037);
    EXPECT_STREQ(ZEMM_Message::Pending(0)->Arg(0).Text(), "12abc");
    EXPECT_THROW(Ops::Get_leaf(leaf, &floating), ZEEX_Exception);
    Ops::Release_tree(leaf);
}

// Runs outside the fixture, so it compares slot counts itself. An unchanged count after the
// holder's scope shows the leaf still occupies its place, and the release stays with whoever built
// it.
TEST(TreeHolder, ForgetsItsTreeWithoutReleasingIt)
{
    zepr_tree* leaf = ZEPR_TreeOps::Build_leaf(nullptr, ZEPR_LEAF_INT);
    const int free_after_build = ZEPR_TreeOps::Pool_free();
    {
        ZEPR_Ast holder(leaf);
        EXPECT_EQ(holder.Tree(), leaf);
    }
    EXPECT_EQ(ZEPR_TreeOps::Pool_free(), free_after_build);
    ZEPR_TreeOps::Release_tree(leaf);
}

}  // namespace
