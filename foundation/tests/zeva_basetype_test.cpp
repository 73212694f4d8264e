// Typed-value interface: the flag word, the unsafe flag, the base slots and
// the comparison operators, seen through two small kinds made for the test.
#include "zeva_basetype.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"

namespace {

// A minimal integer kind: the value and the last Set call it received.
class TestInt : public ZEVABaseType {
public:
    // The kind can differ from the int32_t that is stored, so a TestInt built with ZEVA_K_FLOAT
    // holds an integer but fails the kind check against a plain TestInt.
    explicit TestInt(int32_t value = 0, int32_t kind = ZEVA_K_INT) : ZEVABaseType(kind), m_value(value) { }
    TestInt(const TestInt& other) = default;
    // CheckSameKind runs before anything is written, so a refused assignment leaves the target's
    // value and flag word as they were.
    TestInt& operator=(const TestInt& other)
    {
        CheckSameKind(other);
        ZEVABaseType::operator=(other);
        m_value = other.m_value;
        return *this;
    }
    ZEEL_Element* Clone() const override { return new TestInt(*this); }
    // Missing is an ordinary stored number, not a separate flag, so setting ZEVA_MISSING through
    // any integer Set makes the value missing too.
    int32_t IsMissing() const override { return m_value == ZEVA_MISSING; }
    int32_t SetMissing() override
    {
        m_value = ZEVA_MISSING;
        return 1;
    }
    std::size_t BufferSize() const override { return sizeof m_value; }
    std::size_t DataSize() const override { return sizeof m_value; }
    ZEST_String& Display(ZEST_String& out) override { return String(out); }
    void* Data() override { return &m_value; }
    int32_t Int() const override { return m_value; }
    // Conversions that may lose range or sign call CheckUnsafe first, which throws while the value
    // is safe. Int and String lose nothing and skip the check.
    uint32_t UInt() const override
    {
        CheckUnsafe();
        return static_cast<uint32_t>(m_value);
    }
    short Short() const override
    {
        CheckUnsafe();
        return static_cast<short>(m_value);
    }
    unsigned short UShort() const override
    {
        CheckUnsafe();
        return static_cast<unsigned short>(m_value);
    }
    char Char() const override
    {
        CheckUnsafe();
        return static_cast<char>(m_value);
    }
    unsigned char UChar() const override
    {
        CheckUnsafe();
        return static_cast<unsigned char>(m_value);
    }
    double Float() const override
    {
        CheckUnsafe();
        return m_value;
    }
    ZEST_String& String(ZEST_String& out) const override
    {
        out.Set(m_value, "%d");
        return out;
    }
    // TypeMismatch has to throw here, because the function has no reference to return.
    ZEDT_Date& Date(ZEDT_Date&) const override { TypeMismatch(); }
    using ZEVABaseType::Set;
    void Set(const ZEDT_Date&, const char*) override { TypeMismatch(); }
    // Keeps the fmt pointer so that a test can see what a caller passed on. The text is read by
    // strtol in base 10, which stops at the first character that is not a digit and gives 0 if
    // there is none.
    void Set(const ZEST_String& text, const char* fmt) override
    {
        last_fmt = fmt;
        last_fmt_seen = true;
        m_value = static_cast<int32_t>(std::strtol(text.Text(), nullptr, 10));
    }
    void Set(double value, const char*) override
    {
        CheckUnsafe();
        m_value = static_cast<int32_t>(value);
    }
    // These four setters take types that fit in an int32_t, so they need no CheckUnsafe, unlike
    // the double and uint32_t ones.
    void Set(unsigned char value, const char*) override { m_value = value; }
    void Set(char value, const char*) override { m_value = value; }
    void Set(unsigned short value, const char*) override { m_value = value; }
    void Set(short value, const char*) override { m_value = value; }
    void Set(uint32_t value, const char*) override
    {
        CheckUnsafe();
        m_value = static_cast<int32_t>(value);
    }
    void Set(int32_t value, const char*) override { m_value = value; }
    // Compares instead of subtracting, since a difference such as INT32_MIN - 1 would overflow.
    int32_t Compare(const ZEVABaseType& other) const override
    {
        CheckSameKind(other);
        const int32_t v = other.Int();
        return m_value < v ? -1 : (m_value > v ? 1 : 0);
    }

    // Starts as a non-null text, so that a null fmt handed to Set can be told from no call at all.
    const char* last_fmt = "unset";
    bool last_fmt_seen = false;

private:
    int32_t m_value;
};

// Each refused conversion leaves a pending message that outlives the test body. Purging them here
// keeps the exact counts checked in the next test correct.
class TypedValue : public ::testing::Test {
protected:
    void TearDown() override { ZEMM_Message::Purge(); }
};

TEST_F(TypedValue, DataTypeOnlyEverAddsBits)
{
    TestInt v(5);
    EXPECT_EQ(v.DataType(), ZEVA_K_INT);
    EXPECT_EQ(v.DataType(ZEVA_K_USE_DEFAULTED | ZEVA_K_SCALE2), ZEVA_K_INT | 0x40 | 0x400);
    // Adding no bits returns the word unchanged, which shows that an argument of 0 does not clear
    // it.
    EXPECT_EQ(v.DataType(0), ZEVA_K_INT | 0x40 | 0x400);
    EXPECT_EQ(v.DataType(ZEVA_K_TRUE_FALSE), ZEVA_K_INT | 0x40 | 0x400 | 0x80);

    struct Case {
        int32_t (ZEVABaseType::*accessor)() const;
        int32_t bit;
    };
    const Case cases[] = {
        {&ZEVABaseType::IsInt, 0x1},
        {&ZEVABaseType::IsFloat, 0x2},
        {&ZEVABaseType::IsString, 0x4},
        {&ZEVABaseType::IsDate, 0x8},
        {&ZEVABaseType::IsRowid, 0x10},
        {&ZEVABaseType::IsNumber, 0x20},
        {&ZEVABaseType::UseDefaulted, 0x40},
        {&ZEVABaseType::IsTrueFalse, 0x80},
        {&ZEVABaseType::IsEnableDisable, 0x100},
        {&ZEVABaseType::IsObjtype, 0x200},
        {&ZEVABaseType::IsScale2, 0x400},
    };
    // Each accessor is checked twice: with its own bit added, where it returns the bit itself and
    // not 1, and with the other low bits set instead, where it must return 0.
    for (const auto& c : cases) {
        TestInt plain;
        plain.DataType(c.bit);
        EXPECT_EQ((plain.*c.accessor)(), c.bit) << std::hex << c.bit;
        TestInt other;
        // For 0x80 the mask is 0xF7F without the int bit, which the constructor has already set.
        other.DataType(0xFFF & ~c.bit & ~ZEVA_K_INT);
        // The int bit cannot be tested as absent, because the constructor sets it and DataType
        // cannot remove it.
        if (c.bit != ZEVA_K_INT) {
            EXPECT_EQ((other.*c.accessor)(), 0) << std::hex << c.bit;
        }
    }
}

TEST_F(TypedValue, CopiesAndClonesAreSafeAgain)
{
    TestInt v(3);
    EXPECT_EQ(v.IsSafe(), 1);
    v.SetUnsafe();
    v.DataType(ZEVA_K_SCALE2);
    EXPECT_EQ(v.IsSafe(), 0);
    EXPECT_DOUBLE_EQ(v.Float(), 3.0);

    // Copying takes over the value and the flag word but not the unsafe state, so permission to
    // narrow has to be given anew for each copy.
    TestInt copy(v);
    EXPECT_EQ(copy.IsSafe(), 1);
    EXPECT_EQ(copy.DataType(), ZEVA_K_INT | ZEVA_K_SCALE2);
    std::unique_ptr<ZEEL_Element> clone(v.Clone());
    auto* cloned = static_cast<TestInt*>(clone.get());
    EXPECT_EQ(cloned->IsSafe(), 1);
    EXPECT_EQ(cloned->Int(), 3);
    EXPECT_THROW(cloned->Float(), ZEEX_TypeMismatch);
    v.SetSafe();
    EXPECT_THROW(v.UInt(), ZEEX_TypeMismatch);
}

TEST_F(TypedValue, AssignmentKeepsTheTargetsFlagWordAndSafety)
{
    TestInt hundredths(1250);
    hundredths.DataType(ZEVA_K_SCALE2);
    TestInt plain(0);
    plain.SetUnsafe();
    // The number moves over as 1250, but the scale bit stays behind and the target keeps its own
    // unsafe state. This differs from copy construction, which does carry the flag word.
    plain = hundredths;
    EXPECT_EQ(plain.Int(), 1250);
    EXPECT_EQ(plain.IsScale2(), 0);
    EXPECT_EQ(plain.IsSafe(), 0);
}

TEST_F(TypedValue, ComparisonOperatorsFollowCompare)
{
    struct Case {
        int32_t a, b;
        bool eq, ne, lt, gt, le, ge;
    };
    const Case cases[] = {
        {1, 2, false, true, true, false, true, false},
        {2, 2, true, false, false, false, true, true},
        {3, 2, false, true, false, true, false, true},
    };
    for (const auto& c : cases) {
        TestInt a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.eq);
        EXPECT_EQ(a != b, c.ne);
        EXPECT_EQ(a < b, c.lt);
        EXPECT_EQ(a > b, c.gt);
        EXPECT_EQ(a <= b, c.le);
        EXPECT_EQ(a >= b, c.ge);
    }
}

TEST_F(TypedValue, ComparingDifferentKindsThrowsTypeMismatchAndSignals7020)
{
    TestInt i(1);
    TestInt f(1, ZEVA_K_FLOAT);
    // A try block is used here because the status inside the exception is checked as well as its
    // type.
    try {
        (void)(i == f);
        FAIL() << "no exception";
    } catch (const ZEEX_TypeMismatch& e) {
        EXPECT_EQ(e.Status(), 7020);
    }
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7020);

    // Holds the same digit as i, so only the kind can be the cause of the refusal.
    ZEST_String text("1");
    EXPECT_THROW((void)(i != text), ZEEX_TypeMismatch);
    EXPECT_THROW((void)(text < i), ZEEX_TypeMismatch);
    EXPECT_THROW(i = f, ZEEX_TypeMismatch);
    EXPECT_EQ(i.DataType(), ZEVA_K_INT);
    // One message each for i == f, i != text, text < i and i = f, none of them removed in between.
    EXPECT_EQ(ZEMM_Message::Count(), 4);
}

TEST_F(TypedValue, BaseSlotsBehaveAsDefaults)
{
    TestInt v(9);
    EXPECT_THROW(v.ExtendBuffer(10, 0), ZEEX_TypeMismatch);
    EXPECT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(v.Int(), 9);  // a failed conversion leaves the value alone

    ZEST_String text("42");
    // The base Validate passes the text to Set with a null fmt, so the value changes to 42.
    v.Validate(text);
    EXPECT_TRUE(v.last_fmt_seen);
    EXPECT_EQ(v.last_fmt, nullptr);
    EXPECT_EQ(v.Int(), 42);

    // 7 lies outside 0 to 5, yet the base ValidateRange neither throws nor stores it. Range checks
    // are left to the kinds that override it.
    v.ValidateRange(ZEST_String("7"), 0, 5);
    EXPECT_EQ(v.Int(), 42);
    v.Lock();
    v.Unlock();
    EXPECT_EQ(v.IsLocked(), 0);
    EXPECT_EQ(v.RowId(), nullptr);
    // The cast picks the row-id overload of Set, which by default ignores its argument and leaves
    // the value alone.
    v.Set(static_cast<const ze_rowid_t*>(nullptr));
    EXPECT_EQ(v.Int(), 42);
}

}  // namespace
