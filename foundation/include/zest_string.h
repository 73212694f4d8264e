// ZEST_String, the text type of the whole suite, with its character
// (ZEST_Char), its character cursor (ZEST_StringPtr) and its message argument
// (ZEST_Arg).
//
// Text is UTF-8. A character is one code point: a well-formed UTF-8 sequence
// of one to four bytes. A byte that does not begin a well-formed sequence is a
// character of its own (its code is 0xDC00 + the byte, a value no real code
// point has), so every byte string has a definite character count and no
// input is ever rejected or lost. Lengths and positions count characters
// unless the operation says bytes. The text never holds a zero byte: a zero
// byte ends it.
//
// A string is also a typed value (ZEVABaseType, kind bit ZEVA_K_STRING); its
// missing value is the text "-999". It carries a formatting state (margins,
// prefix, postfix, line end) used by the margin reflow: while formatting is
// on, text assigned or appended is laid out in lines inside the margins.
//
// Case mapping and classification cover ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic; see foundation/README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zeva_basetype.h"

class ZEST_String;
class ZEST_StringPtr;
class ZEST_Arg;

// Tells a constructor how many bytes to reserve; nothing else.
class ZEST_BufferSize {
public:
    explicit ZEST_BufferSize(unsigned bytes) : m_bytes(bytes) { }
    unsigned Bytes() const { return m_bytes; }

private:
    unsigned m_bytes;
};

// One character: its code point and its UTF-8 bytes followed by a zero byte,
// so that it can be handed on as a text. A value, not an element.
class ZEST_Char {
public:
    // Code 0, no bytes.
    ZEST_Char() = default;
    // The character at p (null or an empty text: code 0).
    ZEST_Char(const char* p) { Init(p); }
    ZEST_Char(const unsigned char* p) { Init(reinterpret_cast<const char*>(p)); }
    ZEST_Char& operator=(const char* p)
    {
        Init(p);
        return *this;
    }
    ZEST_Char& operator=(const unsigned char* p)
    {
        Init(reinterpret_cast<const char*>(p));
        return *this;
    }
    // The single-byte character c (c = 0 gives code 0).
    ZEST_Char& operator=(char c);
    ZEST_Char(const ZEST_Char&) = default;
    ZEST_Char& operator=(const ZEST_Char&) = default;

    // The character of a code point (surrogates and values above 0x10FFFF
    // give U+FFFD).
    static ZEST_Char FromCode(uint32_t code);

    // The code point (0xDC80-0xDCFF for a byte outside any UTF-8 sequence).
    uint32_t Code() const { return m_code; }
    // Bytes of the character (0 for code 0).
    unsigned ByteLength() const { return m_length; }

    operator const char*() const { return m_bytes; }
    operator const unsigned char*() const { return reinterpret_cast<const unsigned char*>(m_bytes); }

    bool operator==(const ZEST_Char& other) const { return m_code == other.m_code; }
    bool operator!=(const ZEST_Char& other) const { return m_code != other.m_code; }
    // True when this is the one-byte character whose byte is c.
    bool operator==(char c) const;
    bool operator!=(char c) const { return !(*this == c); }

    // Classification (see the README for the ranges covered).
    int IsAlphaNumeric() const;
    int IsAlphabetic() const;
    int IsDigit() const;
    int IsGraphic() const;
    int IsLower() const;
    int IsUpper() const;
    int IsPrintable() const;
    int IsPunctuation() const;
    int IsSpace() const;
    int IsASCII() const { return m_code < 128 ? 1 : 0; }
    // 0 for a multibyte character, else the one-byte classification.
    int IsCTRL() const;
    int IsHexDigit() const;
    int IsSingleByte() const { return m_length == 1 ? 1 : 0; }
    // The character takes more than one byte.
    int IsDoubleByte() const { return m_length > 1 ? 1 : 0; }

    // Case mapping in place; code and bytes both change. Returns *this.
    ZEST_Char& ToUpper();
    ZEST_Char& ToLower();

private:
    void Init(const char* p);
    void SetCode(uint32_t code);

    uint32_t m_code = 0;
    char m_bytes[5] = {0, 0, 0, 0, 0};
    unsigned char m_length = 0;
};

// Walks a string character by character. Valid only while the string is not
// changed; assign the changed string again. Moves outside the string raise
// ZEEX_STBoundsError (message 7076 signalled) and leave the cursor as it was
// unless said otherwise.
class ZEST_StringPtr {
public:
    // An empty cursor (all fields zero).
    ZEST_StringPtr() = default;
    // The cursor on the first character of s; null gives an empty cursor.
    ZEST_StringPtr(ZEST_String* s);
    ZEST_StringPtr(const ZEST_StringPtr&) = default;
    ZEST_StringPtr& operator=(const ZEST_StringPtr&) = default;
    // Moves to the start of s (index 0); returns s.
    ZEST_String* operator=(ZEST_String* s);

    // The current position as a text (the rest of the string).
    operator const char*() const { return m_current; }
    ZEST_String* operator->() const { return m_string; }
    ZEST_String* PointsTo() const { return m_string; }
    // The current character; code 0 at the end.
    ZEST_Char operator*() const;
    // Index of the current character.
    unsigned long Index() const { return m_index; }

    // The character at Index() + n; raises unless 0 <= Index() + n < length.
    ZEST_Char operator[](int n) const { return At(n); }
    ZEST_Char operator[](long n) const { return At(n); }
    ZEST_Char operator[](unsigned long n) const { return At(static_cast<long>(n)); }

    // One character forward; raises when the cursor stands at the end.
    ZEST_StringPtr& operator++();
    ZEST_StringPtr operator++(int);
    // One character back; at the first character the cursor goes to the
    // start (index 0) and ZEEX_STBoundsError is raised.
    ZEST_StringPtr& operator--();
    ZEST_StringPtr operator--(int);

    // A cursor n characters further (n < 0: back); the end itself is allowed.
    ZEST_StringPtr operator+(int n) const { return Plus(n); }
    ZEST_StringPtr operator+(long n) const { return Plus(n); }
    ZEST_StringPtr operator+(unsigned long n) const { return Plus(static_cast<long>(n)); }
    // A cursor n characters back (n < 0: further).
    ZEST_StringPtr operator-(int n) const { return Minus(n); }
    // Characters from other to this cursor (negative when this one is
    // earlier); raises when the two walk different strings.
    long operator-(const ZEST_StringPtr& other) const;
    ZEST_StringPtr& operator+=(int n) { return *this = Plus(n); }
    ZEST_StringPtr& operator-=(int n) { return *this = Minus(n); }

private:
    friend class ZEST_String;
    ZEST_Char At(long n) const;
    ZEST_StringPtr Plus(long n) const;
    ZEST_StringPtr Minus(long n) const;
    // True when the cursor still walks s as it was when the cursor was set.
    bool Walks(const ZEST_String* s) const;

    ZEST_String* m_string = nullptr;
    const char* m_start = nullptr;
    const char* m_current = nullptr;
    unsigned long m_index = 0;
    unsigned long m_count = 0;
};

class ZEST_String : public ZEVABaseType {
public:
    // What a quote of one kind does in white-space editing and reflow.
    enum QuoteAction : int16_t {
        QuoteOrdinary = 0,  // an ordinary character
        QuoteKeep = 1,  // a quoted section is kept intact
        QuoteBalanced = 2,  // kept intact; an unclosed section raises 7078
    };
    // Bits of Edit and ChangeCase.
    enum EditOperation : long {
        EditCompressWhite = 1,
        EditTrimTrailing = 2,
        EditTrimLeading = 4,
        EditUpperCase = 8,
        EditLowerCase = 16,
        EditCapitalize = 32,
        EditRemoveWhite = 64,
    };

    // ---- Construction (every new string: type word 4, safe, formatting
    // off, left margin 0, right margin 76, minimum width 10, increment 20,
    // single quotes QuoteKeep, double quotes QuoteBalanced).
    ZEST_String();
    explicit ZEST_String(const ZEST_BufferSize& reserve);
    ZEST_String(const char* text, const ZEST_BufferSize& reserve);
    ZEST_String(const char* text);
    ZEST_String(const unsigned char* text);
    // The first n bytes of text (fewer when a zero byte comes first).
    ZEST_String(const char* text, int n);
    // n copies of the byte c.
    ZEST_String(char c, int n);
    // A zero-terminated UTF-16 text, converted (unpaired surrogates become
    // U+FFFD).
    ZEST_String(const unsigned short* utf16);
    explicit ZEST_String(std::string_view text);
    ZEST_String(const ZEST_Char& c);
    // Copies text, formatting state (flag, margins, specified right margin,
    // minimum width, increment, add-CR flag, line length), clones of prefix
    // and postfix, and the quote actions. The type word is 4 and the copy is
    // safe whatever the source's.
    ZEST_String(const ZEST_String& other);
    ZEST_String(ZEST_String&& other) noexcept;
    ~ZEST_String() override;

    // Allocation of string objects: from the string cache when its size is
    // greater than 0, else from the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    // The string cache's items per block (0: no cache). The start-up pushes
    // the setting string_cache_size in (zeut_apply_settings); strings read
    // no setting themselves. A size given once the cache holds blocks is
    // ignored. Returns the size in force.
    static long SetCacheSize(long items);
    static long CacheSize();
    // Writes the string cache's diagnostic dump to the standard output.
    static void DumpCache();

    // ---- Assignment. Each reflows the text when formatting is on.
    // Copy of a string: the text and the formatting state (flag, margins,
    // specified right margin, minimum width, increment, prefix, postfix,
    // add-CR flag, line length); the type word, safe flag and quote actions
    // stay. Never reflows.
    ZEST_String& Copy(const ZEST_String& other);
    ZEST_String& Copy(const char* text);
    ZEST_String& Copy(const unsigned char* text);
    // At most n characters of text.
    ZEST_String& Copy(const char* text, unsigned n);
    ZEST_String& Copy(const unsigned short* utf16);
    ZEST_String& Copy(char c);
    // The bytes of text up to its first zero byte (all of them when it has
    // none): Copy(const char*) of a text whose length is known.
    ZEST_String& CopyBytes(std::string_view text);
    ZEST_String& operator=(const ZEST_String& other) { return Copy(other); }
    ZEST_String& operator=(ZEST_String&& other) noexcept;
    ZEST_String& operator=(const char* text) { return Copy(text); }
    ZEST_String& operator=(const unsigned char* text) { return Copy(text); }
    ZEST_String& operator=(const unsigned short* utf16) { return Copy(utf16); }
    ZEST_String& operator=(char c) { return Copy(c); }
    ZEST_String& operator=(const ZEST_Char& c) { return Copy(static_cast<const char*>(c)); }

    // ---- Append. Each reflows the appended text when formatting is on.
    // When other has formatting on, its text is appended as it is and this
    // string takes over its formatting state.
    ZEST_String& Concatenate(const ZEST_String& other);
    ZEST_String& Concatenate(const char* text);
    ZEST_String& Concatenate(const unsigned char* text);
    // At most n characters of text.
    ZEST_String& Concatenate(const char* text, unsigned n);
    ZEST_String& Concatenate(const unsigned short* utf16);
    ZEST_String& Concatenate(char c);
    // The bytes of text, whose length is known (no measuring of the text).
    ZEST_String& Concatenate(std::string_view text);
    ZEST_String& operator+=(const ZEST_String& other) { return Concatenate(other); }
    ZEST_String& operator+=(const char* text) { return Concatenate(text); }
    ZEST_String& operator+=(const unsigned char* text) { return Concatenate(text); }
    ZEST_String& operator+=(const unsigned short* utf16) { return Concatenate(utf16); }
    ZEST_String& operator+=(char c) { return Concatenate(c); }
    ZEST_String& operator+=(const ZEST_Char& c) { return Concatenate(static_cast<const char*>(c)); }
    // Appends carriage return + line feed when flag is nonzero, else a line
    // feed.
    ZEST_String& NewLine(long flag = 0);

    // ---- Text access.
    operator const char*() const { return m_data; }
    const char* Text() const { return m_data; }
    std::string_view View() const { return std::string_view(m_data, m_length); }

    // ---- Length, position and search.
    // Length in characters.
    unsigned long CharCount() const;
    // Nonzero when the text has at least one byte.
    int IsNotEmpty() const { return m_length != 0 ? 1 : 0; }
    int IsEmpty() const { return m_length == 0 ? 1 : 0; }
    // Number of characters in the first n bytes (a character cut by the
    // limit counts).
    unsigned long CharOffset(unsigned long n) const;
    // Number of bytes in the first n characters.
    unsigned long ByteOffset(unsigned long n) const;
    // Character index of the first occurrence; -1 when absent.
    long Find(char c) const;
    long Find(const char* text) const;
    // Byte index of the first occurrence; -1 when absent.
    long FindAtByte(char c) const;
    long FindAtByte(const char* text) const;
    // Comparison by code point of at most n characters: -1, 0 or 1.
    int Compare(const char* text, unsigned long n) const;
    // The byte at byte index i; the caller keeps i inside the text.
    char GetAtByte(int i) const { return m_data[i]; }
    // The character at character index i; ZEEX_STBoundsError (7076) when
    // i < 0 or i >= CharCount().
    ZEST_Char operator[](int i) const { return GetChar(i); }
    ZEST_Char operator[](long i) const { return GetChar(i); }
    ZEST_Char operator[](unsigned long i) const { return GetChar(static_cast<long>(i)); }
    ZEST_Char GetAt(int i) const { return GetChar(i); }

    // ---- Substrings: new strings with the defaults of a new string. A count
    // or index beyond the end takes the text up to the end; a start beyond
    // the end or a negative count gives an empty string; a negative start
    // counts as 0.
    ZEST_String Left(int n) const;
    ZEST_String Mid(int n) const;
    ZEST_String Mid(int n, int m) const;
    // The last n characters (all when n >= CharCount()).
    ZEST_String Right(int n) const;
    ZEST_String LeftBytes(int n) const;
    ZEST_String MidBytes(int n) const;
    ZEST_String MidBytes(int n, int m) const;
    ZEST_String RightBytes(int n) const;

    // ---- Checks and hash.
    // When CharCount() > n: signals 7087 (the string, n) and throws
    // ZEEX_Error 7087.
    void CheckCharCount(unsigned long n) const;
    // h = rotl(h, 5) ^ (signed byte) over the bytes; "abc" gives 0x18823.
    uint32_t ComputeHash() const;

    // ---- Typed-value interface.
    ZEEL_Element* Clone() const override;
    // Nonzero when the text is "-999".
    int32_t IsMissing() const override;
    // The text becomes "-999" (as Copy); returns 1.
    int32_t SetMissing() override;
    // Allocated bytes of the text (the terminator not counted).
    std::size_t BufferSize() const override { return m_capacity; }
    // Length in bytes.
    std::size_t DataSize() const override { return m_length; }
    // Copy of the string, or the text of message 7130 (UseDefaulted) or
    // 7131 when missing.
    ZEST_String& Display(ZEST_String& out) override;
    void Validate(const ZEST_String& text) override;
    // Grows the buffer to at least n bytes (n + DataSize() when add is
    // nonzero), keeping the text; returns BufferSize().
    std::size_t ExtendBuffer(std::size_t n, int32_t add) override;
    // Writable buffer of BufferSize() + 1 bytes holding the text and its
    // terminator. The length stays until Unlock().
    void* Data() override;
    void Lock() override;
    // The length becomes the position of the first zero byte in the buffer.
    void Unlock() override;
    int32_t IsLocked() const override { return 0; }
    // Numeric reads of a string raise ZEEX_TypeMismatch (7020 signalled).
    int32_t Int() const override;
    uint32_t UInt() const override;
    short Short() const override;
    unsigned short UShort() const override;
    char Char() const override;
    unsigned char UChar() const override;
    double Float() const override;
    // out receives a copy of the string.
    ZEST_String& String(ZEST_String& out) const override;
    // The date's Set with this text and the date scan pattern.
    ZEDT_Date& Date(ZEDT_Date& out) const override;
    using ZEVABaseType::Set;
    // The row id's text "%04X" x 6 "." "%04X" "." "%04X", last word first
    // (fmt ignored); assigned as Copy(const char*).
    void Set(const ze_rowid_t* value, const char* fmt = nullptr) override;
    // The date formatted with fmt (null: the timestamp format).
    void Set(const ZEDT_Date& value, const char* fmt = nullptr) override;
    // fmt null: Copy(value); else value's text through fmt, which must hold
    // exactly one string conversion (%s with flags, width, precision; widths
    // count characters).
    void Set(const ZEST_String& value, const char* fmt = nullptr) override;
    // The value through fmt, which must hold exactly one conversion that
    // suits the value (integers: d i u o x X c; floating: f F e E g G a A),
    // no %n and no * width, literal text and %% around it. Any other
    // pattern raises ZEEX_TypeMismatch and leaves the text as it was. A
    // null fmt uses %ld, %lu, %c or %g. Never reflows.
    void Set(double value, const char* fmt = nullptr) override;
    void Set(unsigned char value, const char* fmt = nullptr) override;
    void Set(char value, const char* fmt = nullptr) override;
    void Set(unsigned short value, const char* fmt = nullptr) override;
    void Set(short value, const char* fmt = nullptr) override;
    void Set(uint32_t value, const char* fmt = nullptr) override;
    void Set(int32_t value, const char* fmt = nullptr) override;
    void Set(long value, const char* fmt);
    void Set(unsigned long value, const char* fmt);
    // Sets the row-id text of eight 16-bit words (the same text as the
    // row-id Set).
    void SetRowIdWords(const uint16_t (&words)[8]);
    // Both values must be strings (else ZEEX_TypeMismatch); comparison by
    // code point: -1, 0 or 1.
    int32_t Compare(const ZEVABaseType& other) const override;
    // Room for n characters and the end: ExtendBuffer(4n + 2, add).
    virtual std::size_t ExtendString(std::size_t n, int32_t add);

    // ---- Numbered messages and patterns. %1 .. %5 take the arguments'
    // texts (inserted text is not examined again), %% gives one percent
    // sign, %n a line feed, %0 ends the text, "%." "%!" "% " give the
    // character, "%1!-10s!" pads the argument; a placeholder without an
    // argument gives nothing; every other text is copied. The formatting
    // state is left alone and nothing is reflowed. Each returns *this.
    //
    // By id: the message text from the catalogue. An id without text gives
    // "Message <id>: " followed by the arguments.
    ZEST_String& Format(long id);
    ZEST_String& Format(long id, const ZEST_Arg& a1);
    ZEST_String& Format(long id, const ZEST_Arg& a1, const ZEST_Arg& a2);
    ZEST_String& Format(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3);
    ZEST_String& Format(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3, const ZEST_Arg& a4);
    ZEST_String& Format(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3, const ZEST_Arg& a4,
                        const ZEST_Arg& a5);
    // By pattern. An empty pattern makes this string a Copy of it (its
    // formatting state included).
    ZEST_String& Format(const ZEST_String& pattern);
    ZEST_String& Format(const ZEST_String& pattern, const ZEST_Arg& a1);
    ZEST_String& Format(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2);
    ZEST_String& Format(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3);
    ZEST_String& Format(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                        const ZEST_Arg& a4);
    ZEST_String& Format(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                        const ZEST_Arg& a4, const ZEST_Arg& a5);
    // The text of message id without substitution: nonzero when the
    // catalogue has one (the text is then this string's text), 0 when not
    // (the string is unchanged).
    int LoadMessage(long id);
    int LoadStringA(long id) { return LoadMessage(id); }

    // ---- Editing.
    // Applies the operations of the set bits in ascending order (1 .. 64);
    // bits above 64 are ignored, a value below 1 does nothing.
    ZEST_String& Edit(long bits);
    // 8 upper, 16 lower, 32 lower then the first character upper; any other
    // value does nothing.
    ZEST_String& ChangeCase(EditOperation op);
    ZEST_String& UpCase();
    ZEST_String& DownCase();
    // ChangeCase(32); an empty string raises ZEEX_STBoundsError.
    ZEST_String& Capitalize();
    ZEST_String& TrimLeading();
    ZEST_String& TrimTrailing();
    // Converts character i in place; ZEEX_STBoundsError when outside.
    ZEST_String& ToUpper(unsigned long i);
    ZEST_String& ToLower(unsigned long i);
    // Every one-byte character from becomes to (multibyte characters are
    // skipped whole). A zero `to` ends the text at the first replacement.
    ZEST_String& Replace(char from, char to);
    // Every character that is not printable becomes the byte c.
    ZEST_String& ReplaceNonPrintable(char c);
    // Every white-space character becomes c.
    ZEST_String& ReplaceWhite(char c);
    // Every run of white space outside quoted sections becomes one blank /
    // is removed. A section of a QuoteBalanced kind that is not closed
    // raises ZEEX_STUnbalancedQuotes (7078) and keeps the old text.
    ZEST_String& CompressWhite();
    ZEST_String& RemoveWhite();
    // The text becomes q, the text with every q doubled, q.
    ZEST_String& Quote(char q);
    // Every line feed becomes carriage return + line feed.
    ZEST_String& InsertCR();
    // From the cursor (which must walk this string), skips delimiter
    // characters and copies the following run of other characters into
    // token; the cursor moves to the character after the token. Returns 1
    // for a token, 0 when only delimiters or nothing remained. A foreign,
    // stale or exhausted-beyond-the-end cursor raises ZEEX_STBoundsError.
    int NextToken(const ZEST_String& delimiters, ZEST_StringPtr& cursor, ZEST_String& token) const;
    QuoteAction SingleQuoteAction() const { return m_single_quote; }
    QuoteAction DoubleQuoteAction() const { return m_double_quote; }
    QuoteAction SingleQuoteAction(QuoteAction a) { return m_single_quote = a; }
    QuoteAction DoubleQuoteAction(QuoteAction a) { return m_double_quote = a; }

    // ---- Margins and reflow. Setters that would break "right margin 0 or
    // at least left margin + minimum width" raise ZEEX_STMarginBoundsError
    // (7077) and change nothing.
    int IsFormatting() const { return m_formatting ? 1 : 0; }
    // Turns formatting off; the text stays as it is.
    void DisableFormatting() { m_formatting = false; }
    // With right margin 0 first restores the default margins (0, 76, width
    // 10, increment 20); turns formatting on; reflow != 0 reflows the
    // current text from column 0.
    void EnableFormatting(long reflow);
    int IsAddingCR() const { return m_add_cr ? 1 : 0; }
    void EnableAddCR() { m_add_cr = true; }
    void DisableAddCR() { m_add_cr = false; }
    unsigned long LeftMargin() const { return m_left; }
    unsigned long RightMargin() const { return m_right; }
    unsigned long SpecifiedRightMargin() const { return m_specified_right; }
    unsigned long MinimumWidth() const { return m_minimum_width; }
    unsigned long RightMarginIncrement() const { return m_increment; }
    // Characters after the last line feed, kept while formatting is on.
    unsigned long LineLength() const { return m_line_length; }
    // Sets the left margin, moving the right margin by the increment to keep
    // the minimum width (and back towards the specified right margin).
    // Negative n or the current value changes nothing. Returns the old one.
    unsigned long LeftMargin(long n);
    unsigned long IncrLeftMargin(unsigned long n);
    unsigned long DecrLeftMargin(unsigned long n);
    // Sets the right margin and the specified right margin (0: none).
    unsigned long RightMargin(long n);
    unsigned long IncrRightMargin(unsigned long n);
    unsigned long DecrRightMargin(unsigned long n);
    void RestoreOriginalRightMargin() { m_right = m_specified_right; }
    unsigned long MinimumWidth(unsigned long n);
    unsigned long RightMarginIncrement(unsigned long n);
    // The prefix / postfix (an empty string when none is set).
    const ZEST_String& Prefix() const;
    const ZEST_String& Postfix() const;
    // Keeps a copy of s (its text) as the prefix / postfix.
    void Prefix(const ZEST_String& s);
    void Postfix(const ZEST_String& s);
    // Takes s's formatting flag, margins, specified right margin, minimum
    // width, increment and copies of its prefix and postfix.
    void CopyMarginInfo(const ZEST_String& s);

private:
    friend class ZEST_StringPtr;

    // The character at character index i (bounds checked).
    ZEST_Char GetChar(long i) const;
    // Address of character i (bounds checked).
    const char* FindChar(long i) const;

    void InitDefaults();
    // Text storage: assign / append bytes (any overlap with the own buffer
    // allowed), make room for n bytes.
    void AssignBytes(const char* p, std::size_t n);
    void AppendBytes(const char* p, std::size_t n);
    void Reserve(std::size_t n);
    // Replace the text only (no reflow); brings the line length up to date.
    void ReplaceText(ZEST_String&& text);
    // The assignment and append of text with the reflow rules.
    void AssignText(const char* p, std::size_t n);
    void AppendText(const char* p, std::size_t n, QuoteAction single, QuoteAction doubled);
    // Appends text as AppendText with formatting on when no line of it can
    // reach the right margin from column start (and it is plain ASCII
    // without quotes, CR or FF): the text with each line feed turned into
    // the line end and the next line begun. Returns false, appending
    // nothing, otherwise.
    bool AppendUnbroken(const char* p, std::size_t n, unsigned long start);
    // Copies the formatting flag, the margins, widths and the line end choice
    // (not the prefix, postfix, quote actions or line length).
    void CopyMargins(const ZEST_String& other);
    void CopyFormattingFrom(const ZEST_String& other);
    // Number of characters after the last line feed.
    unsigned long CurrentLineLength() const;
    // Reflows this string's text into out from column start; returns the
    // number of line ends written.
    unsigned long FormatWithinMargins(unsigned long start, ZEST_String& out) const;
    // Reflows text with this string's margins, prefix, postfix and line end
    // and the given quote actions into out, from column start.
    unsigned long Reflow(const char* text, std::size_t n, unsigned long start, QuoteAction single, QuoteAction doubled,
                         ZEST_String& out) const;
    void InitForLineFormatting();
    // Q, the line end, L blanks and P.
    ZEST_String EOLString() const;
    ZEST_String& FormatArgs(const char* pattern, std::size_t length, const ZEST_Arg* const* args, int count);
    ZEST_String& FormatId(long id, const ZEST_Arg* const* args, int count);
    ZEST_String& ChangeCharCase(unsigned long i, bool upper);
    ZEST_String& ChangeAllCase(bool upper);
    ZEST_String& EditWhite(bool compress);
    void SetFormatted(const char* fmt, int kind, long long sval, unsigned long long uval, double dval);

    static constexpr std::size_t kInline = 23;

    char* m_data;
    uint32_t m_length = 0;
    uint32_t m_capacity = kInline;
    char m_inline[kInline + 1];
    bool m_add_cr = false;
    bool m_formatting = false;
    QuoteAction m_single_quote = QuoteKeep;
    QuoteAction m_double_quote = QuoteBalanced;
    uint32_t m_left = 0;
    uint32_t m_right = 76;
    uint32_t m_specified_right = 76;
    uint32_t m_minimum_width = 10;
    uint32_t m_increment = 20;
    uint32_t m_line_length = 0;
    ZEST_String* m_prefix = nullptr;
    ZEST_String* m_postfix = nullptr;

    static long m_cache_size;
};

// One argument of a numbered message: a string made from a value and a
// printf pattern (see ZEST_String::Set for the patterns accepted).
class ZEST_Arg : public ZEST_String {
public:
    ZEST_Arg() = default;
    // The text through the pattern as a string conversion; null pattern:
    // the text as it is.
    ZEST_Arg(const char* text, const char* pattern = nullptr);
    // Likewise for s; null pattern: a Copy of s (margins included).
    ZEST_Arg(const ZEST_String& s, const char* pattern = nullptr);
    // A value through its pattern; int is formatted as long, unsigned int
    // as unsigned long. Null pattern: %ld, %lu, %c or %g.
    ZEST_Arg(char value, const char* pattern = nullptr);
    ZEST_Arg(unsigned char value, const char* pattern = nullptr);
    ZEST_Arg(short value, const char* pattern = nullptr);
    ZEST_Arg(unsigned short value, const char* pattern = nullptr);
    ZEST_Arg(int value, const char* pattern = nullptr);
    ZEST_Arg(unsigned int value, const char* pattern = nullptr);
    ZEST_Arg(long value, const char* pattern = nullptr);
    ZEST_Arg(unsigned long value, const char* pattern = nullptr);
    ZEST_Arg(double value, const char* pattern = nullptr);
    // The date through the pattern (null: the timestamp format).
    ZEST_Arg(const ZEDT_Date& value, const char* pattern = nullptr);
    // The row-id text; the pattern is ignored.
    ZEST_Arg(const ze_rowid_t& value, const char* pattern = nullptr);
    ZEST_Arg(const ZEST_Arg& other) : ZEST_String(other) { }
    ZEST_Arg& operator=(const ZEST_Arg& other)
    {
        ZEST_String::Copy(other);
        return *this;
    }
    ~ZEST_Arg() override;
};

// The message pattern with each group {one|many} resolved by the count it
// follows (the nearest %N before it, args[N-1]): its first form when that
// argument is 1, else its second. Only the pattern is read so: the
// arguments' own texts are substituted afterwards, as they are. args holds
// five arguments.
std::string zest_choose_forms(std::string_view pattern, const ZEST_Arg* const* args);
