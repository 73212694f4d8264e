// Tests of variants, counted strings, safe arrays and type conversion.
#include "zeole_variant.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using zeole::BString;
using zeole::ChangeType;
using zeole::SafeArray;
using zeole::Status;
using zeole::Variant;
using zeole::VarType;

namespace {

// One row of the conversion table. Rows that expect a failure leave the last field empty, since
// the loop does not read it for them.
struct ConversionCase {
    Variant in;
    VarType to;
    Status status;
    Variant expected;  // when status is Ok
};

TEST(ZeoleChangeType, ConvertsAsTheTableSays)
{
    // Blanks around a number are skipped but not inside it: " \t-17 " gives -17, "1 2" is a
    // mismatch. A well-formed number that does not fit is Overflow instead, as 40000 is for I2,
    // whose largest value is 32767. An empty variant becomes 0, yet an empty string is no number.
    // True converts to 1, not -1. The smallest long is written as -2147483647 - 1 because
    // 2147483648 does not fit an int.
    const ConversionCase cases[] = {
        {Variant("42"), VarType::I4, Status::Ok, Variant(std::int32_t{42})},
        {Variant(" \t-17 "), VarType::I4, Status::Ok, Variant(std::int32_t{-17})},
        {Variant("+8"), VarType::I4, Status::Ok, Variant(std::int32_t{8})},
        {Variant("-2147483648"), VarType::I4, Status::Ok, Variant(std::int32_t{-2147483647 - 1})},
        {Variant("2147483648"), VarType::I4, Status::Overflow, {}},
        {Variant("99999999999999999999"), VarType::I4, Status::Overflow, {}},
        {Variant(""), VarType::I4, Status::TypeMismatch, {}},
        {Variant("-"), VarType::I4, Status::TypeMismatch, {}},
        {Variant("12x"), VarType::I4, Status::TypeMismatch, {}},
        {Variant("1 2"), VarType::I4, Status::TypeMismatch, {}},
        {Variant("40000"), VarType::I2, Status::Overflow, {}},
        {Variant(std::int32_t{16385}), VarType::I2, Status::Ok, Variant(std::int16_t{16385})},
        {Variant(std::int32_t{70000}), VarType::I2, Status::Overflow, {}},
        {Variant(true), VarType::I4, Status::Ok, Variant(std::int32_t{1})},
        {Variant(), VarType::I4, Status::Ok, Variant(std::int32_t{0})},
        {Variant(std::int32_t{-7}), VarType::BStr, Status::Ok, Variant("-7")},
        {Variant(std::int16_t{12}), VarType::BStr, Status::Ok, Variant("12")},
        {Variant(false), VarType::BStr, Status::Ok, Variant("0")},
        {Variant(), VarType::BStr, Status::Ok, Variant("")},
        {Variant("TRUE"), VarType::Bool, Status::Ok, Variant(true)},
        {Variant("0"), VarType::Bool, Status::Ok, Variant(false)},
        {Variant("yes"), VarType::Bool, Status::TypeMismatch, {}},
        {Variant(std::int32_t{-1}), VarType::Bool, Status::Ok, Variant(true)},
        {Variant(SafeArray::Vector(VarType::BStr, {Variant("5")})), VarType::I4, Status::TypeMismatch, {}},
        {Variant(SafeArray::Vector(VarType::BStr, {Variant("5")})), VarType::BStr, Status::TypeMismatch, {}},
        {Variant(std::shared_ptr<zeole::Dispatch>()), VarType::BStr, Status::TypeMismatch, {}},
        {Variant("same"), VarType::Variant, Status::Ok, Variant("same")},
    };
    for (const ConversionCase& c : cases) {
        // Starts with a value that no row expects, so a failed conversion that writes to its
        // output is noticed.
        Variant out("untouched");
        const Status s = ChangeType(c.in, c.to, out);
        // All rows share this line, so the message names both types to tell which row failed.
        EXPECT_EQ(s, c.status) << zeole::VarTypeName(c.in.Type()) << " to " << zeole::VarTypeName(c.to);
        if (c.status == Status::Ok)
            EXPECT_EQ(out, c.expected) << zeole::VarTypeName(c.to);
        else
            EXPECT_EQ(out, Variant("untouched")) << "a failed conversion changed its output";
    }
}

TEST(ZeoleChangeType, ReadsThroughAReference)
{
    Variant target("123");
    // The reference points at the string variant, and ChangeType converts what it finds there:
    // "123" becomes the long 123.
    const Variant ref = Variant::Ref(target, VarType::BStr);
    EXPECT_TRUE(ref.IsByRef());
    Variant out;
    ASSERT_EQ(ChangeType(ref, VarType::I4, out), Status::Ok);
    EXPECT_EQ(out, Variant(std::int32_t{123}));
}

TEST(ZeoleVariant, CopiesOwnTheirArrayAndStrings)
{
    Variant original(SafeArray::Vector(VarType::BStr, {Variant("a"), Variant("b")}));
    Variant copy = original;
    // An index is a span with one entry per dimension; a single integer serves for a vector.
    const std::int32_t zero = 0;
    // Writes to the copy only. If both variants shared one array, the original's element 0 would
    // read "changed" as well.
    ASSERT_EQ(copy.Array().PutElement(std::span(&zero, 1), Variant("changed")), Status::Ok);
    Variant first;
    ASSERT_EQ(original.Array().GetElement(std::span(&zero, 1), first), Status::Ok);
    EXPECT_EQ(first, Variant("a"));
    // Variants holding arrays compare by their elements: "b" is still equal in both, but element 0
    // now differs.
    EXPECT_FALSE(copy == original);

    Variant moved = std::move(copy);
    EXPECT_TRUE(copy.IsEmpty());  // a moved-from variant is empty by contract
    EXPECT_TRUE(moved.IsArray());

    // The length has to be given, because a std::string built from the bare literal would stop at
    // the zero byte and hold one character instead of three.
    const BString counted(std::string("a\0b", 3));
    EXPECT_EQ(Variant(counted).BStr().Length(), 3u);
}

TEST(ZeoleSafeArray, OneElementStringVectorKeepsItsValue)
{
    // The shape of a task state: one dimension, lower bound 0, one string.
    SafeArray a(VarType::BStr, {{0, 1}});
    const std::array<std::int32_t, 1> at0{0};
    EXPECT_EQ(a.PutElement(at0, Variant("4711")), Status::Ok);
    Variant v(SafeArray(std::move(a)));
    ASSERT_TRUE(v.IsArray());
    // For an array, Type() gives the element type, so a string array and a plain string both
    // answer BStr; IsArray() tells them apart.
    EXPECT_EQ(v.Type(), VarType::BStr);
    EXPECT_EQ(v.Array().Dimensions(), 1u);
    EXPECT_EQ(v.Array().LowerBound(0), 0);
    // The upper bound is inclusive: lower bound 0 plus 1 element minus 1 gives 0.
    EXPECT_EQ(v.Array().UpperBound(0), 0);
    Variant out;
    ASSERT_EQ(v.Array().GetElement(at0, out), Status::Ok);
    EXPECT_EQ(out, Variant("4711"));
}

TEST(ZeoleSafeArray, RefusesBadIndicesAndWrongTypes)
{
    // An array of Variant elements may mix types, here a string and a long. Its valid indices are
    // 0 and 1, so 2 is the first one past the end.
    SafeArray names = SafeArray::Vector(VarType::Variant, {Variant("h1"), Variant(std::int32_t{2})});
    Variant out;
    const std::array<std::int32_t, 1> past{2}, negative{-1};
    EXPECT_EQ(names.GetElement(past, out), Status::BadIndex);
    EXPECT_EQ(names.GetElement(negative, out), Status::BadIndex);
    // An index vector longer than the rank is refused, not read as element 0.
    const std::array<std::int32_t, 2> pair{0, 1};
    EXPECT_EQ(names.GetElement(pair, out), Status::BadIndex);

    SafeArray numbers(VarType::I4, {{0, 2}});
    const std::array<std::int32_t, 1> at0{0};
    // Elements are not converted on the way in: "7" is refused by a long array although ChangeType
    // would turn it into 7.
    EXPECT_EQ(numbers.PutElement(at0, Variant("7")), Status::TypeMismatch);
    Variant target;
    // A reference is refused even where elements may be of any value type, so an array never holds
    // a pointer to someone else's variable.
    EXPECT_EQ(names.PutElement(at0, Variant::Ref(target, VarType::Variant)), Status::TypeMismatch);
    // Constructors and Vector have no status to return, so they throw: for no dimensions, for
    // Empty as element type, and for a BOOL in a string vector.
    EXPECT_THROW(SafeArray(VarType::BStr, {}), zeole::Error);
    EXPECT_THROW(SafeArray(VarType::Empty, {{0, 1}}), zeole::Error);
    EXPECT_THROW(SafeArray::Vector(VarType::BStr, {Variant(true)}), zeole::Error);
}

TEST(ZeoleSafeArray, TwoDimensionsWithOwnLowerBoundsAddressEveryElement)
{
    // Each pair is a lower bound and an element count, so the indices run from -1 to 0 and from 5
    // to 7, six elements in all.
    SafeArray grid(VarType::I4, {{-1, 2}, {5, 3}});
    EXPECT_EQ(grid.UpperBound(0), 0);
    EXPECT_EQ(grid.UpperBound(1), 7);
    for (std::int32_t i = -1; i <= 0; ++i)
        for (std::int32_t j = 5; j <= 7; ++j) {
            const std::array<std::int32_t, 2> at{i, j};
            // The six values differ (-5, -4, -3, 5, 6, 7) and are all written before any is read,
            // so two index pairs sharing one slot would show up below.
            ASSERT_EQ(grid.PutElement(at, Variant(i * 10 + j)), Status::Ok);
        }
    for (std::int32_t i = -1; i <= 0; ++i)
        for (std::int32_t j = 5; j <= 7; ++j) {
            const std::array<std::int32_t, 2> at{i, j};
            Variant out;
            ASSERT_EQ(grid.GetElement(at, out), Status::Ok);
            EXPECT_EQ(out, Variant(i * 10 + j));
        }
    // Only the first index is out of range, 1 against an upper bound of 0; each dimension is
    // checked on its own.
    const std::array<std::int32_t, 2> outside{1, 5};
    Variant out;
    EXPECT_EQ(grid.GetElement(outside, out), Status::BadIndex);
}

}  // namespace
